// Expected-output templates for the integration tests: "{name}" placeholders filled in with the
// values known only at run time (scratch paths, thread ids). Pure; never throws.
#ifndef VELDRANO_TESTS_INTEGRATION_EXPAND_H_
#define VELDRANO_TESTS_INTEGRATION_EXPAND_H_

#include <map>
#include <string>

namespace veldrano::integration {

// Replaces every "{name}" in `text` by its value in `values`.
std::string Expand(std::string text, const std::map<std::string, std::string>& values);

}  // namespace veldrano::integration

#endif  // VELDRANO_TESTS_INTEGRATION_EXPAND_H_
