#include "settings_file_text.h"

#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano::test_support {

std::string Enc(std::string_view plain) {
  BlowfishContext context;
  return EncryptValue(plain, kSettingsValueKey, &context);
}

std::string SettingsFileText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  int number = 0;
  for (const auto& [key, value] : entries) {
    const std::string k = std::to_string(++number);
    text += k + ";SETTINGS;\n" + k + ";" + key + ";" + Enc(value) + "\n";
  }
  return text;
}

std::string SettingsFileText(std::string_view host, std::string_view login,
                             std::string_view password, std::string_view dbSystem) {
  return SettingsFileText({{"NET8", std::string(host)},
                           {"LOGIN", std::string(login)},
                           {"PASS", std::string(password)},
                           {"DB_SYSTEM", std::string(dbSystem)}});
}

}  // namespace veldrano::test_support
