// Names made from free text for what GoogleTest and the test server accept only as identifiers:
// the names of parameterized cases and of a test's own tables; and names of a test's own that no
// other test process shares. Never throws; all but UniqueName are pure.
#ifndef VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_
#define VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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

// A name for an account or table of a test's own that no other test process sharing a server
// uses and that this process has not made before: `prefix`, the process id, '_' and a running
// number, e.g. "vc4711_3". Safe to call from several threads at once.
inline std::string UniqueName(std::string_view prefix) {
  static std::atomic<int> number = 0;
  return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(++number);
}

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TEST_NAMES_H_
