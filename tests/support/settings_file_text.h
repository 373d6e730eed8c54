// Settings-file content for tests, laid out the way veldrano-admin write-settings writes it:
// record k (counted from 1) is the two lines "k;SETTINGS;\n" and "k;KEY;HEX\n", where HEX is
// EncryptValue of the value under the settings key (kSettingsValueKey).
//
// Pure functions of their arguments; they touch no files and never throw.
#ifndef VELDRANO_TESTS_SUPPORT_SETTINGS_FILE_TEXT_H_
#define VELDRANO_TESTS_SUPPORT_SETTINGS_FILE_TEXT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrano::test_support {

// The encrypted value text (upper-case hex) of `plain` under the settings key.
std::string Enc(std::string_view plain);

// One record per entry (key, plain value), in the given order.
std::string SettingsFileText(const std::vector<std::pair<std::string, std::string>>& entries);

// The four connection values as records 1 to 4: NET8, LOGIN, PASS, DB_SYSTEM.
std::string SettingsFileText(std::string_view host, std::string_view login,
                             std::string_view password, std::string_view dbSystem);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_SETTINGS_FILE_TEXT_H_
