// The look-up cases of the statement-file reader: a file's bytes, the section and key asked for,
// and the value the reader gives. Shared by the reader's unit test (profile_file_test.cc) and the
// Windows parity check (tests/windows/profile_parity.cc), which also asks the platform's own
// reader about each file.
#ifndef VELDRANO_TESTS_STATEMENT_PROFILE_LOOKUP_CASES_H_
#define VELDRANO_TESTS_STATEMENT_PROFILE_LOOKUP_CASES_H_

#include <optional>
#include <string>
#include <vector>

namespace veldrano {

struct LookupCase {
  const char* name;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> expected;  // the value; nullopt: not found
};

const std::vector<LookupCase>& LookupCases();

}  // namespace veldrano

#endif  // VELDRANO_TESTS_STATEMENT_PROFILE_LOOKUP_CASES_H_
