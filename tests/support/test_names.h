// Names made from free text for what GoogleTest and the test server accept only as identifiers:
// the names of parameterized cases and of a test's own tables. Pure; never throws.
#ifndef VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_
#define VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace veldrano::test_support {

// `text` with every character other than an ASCII letter or digit replaced by '_'.
inline std::string NameFrom(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += letterOrDigit ? c : '_';
  }
  return name;
}

// The name of a parameterized case: NameFrom of its description, the parameter's `name`.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return NameFrom(info.param.name);
}

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_
