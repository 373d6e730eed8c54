// JSON text for veldrano-admin's machine-readable output (check --json), without a library.
//
// JsonString gives a JSON string literal, quotes included: '"' and '\' escaped, control bytes as
// \n, \t, ... or \u00XX, and every byte that is not part of valid UTF-8 (a Windows-1252 value, a
// cut character) replaced by U+FFFD, so that the output is always valid UTF-8 JSON whatever bytes
// a finding holds.
#ifndef VELDRANO_ADMIN_JSON_TEXT_H_
#define VELDRANO_ADMIN_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace veldrano {

std::string JsonString(std::string_view text);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_JSON_TEXT_H_
