// JsonString against a real JSON parser: every text comes back byte for byte, except the bytes
// that are not valid UTF-8, which come back as U+FFFD.
#include "admin/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_process.h"

namespace veldrano {
namespace {

// Reads a JSON array of strings on standard input and prints each string's UTF-8 bytes in hex,
// one a line.
constexpr char kDecode[] =
    "import json, sys\n"
    "for s in json.load(sys.stdin):\n"
    "    print(s.encode('utf-8').hex())\n";

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

TEST(JsonString, ARealParserReadsBackEveryText) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {"quote \" backslash \\ slash /", "quote \" backslash \\ slash /"},
      {"line\nfeed\r\ttab", "line\nfeed\r\ttab"},
      {std::string("nul \0 bell \a esc \x1b del \x7f", 23),
       std::string("nul \0 bell \a esc \x1b del \x7f", 23)},
      {"UTF-8: \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "UTF-8: \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Windows-1252 \xE4 and \x80", "Windows-1252 " + kReplacement + " and " + kReplacement},
      {"cut \xE2\x82", "cut " + kReplacement + kReplacement},
      {"overlong \xC0\xAF surrogate \xED\xA0\x80", "overlong " + kReplacement + kReplacement +
                                                       " surrogate " + kReplacement + kReplacement +
                                                       kReplacement},
      {"beyond U+10FFFF \xF4\x90\x80\x80",
       "beyond U+10FFFF " + kReplacement + kReplacement + kReplacement + kReplacement},
  };
  std::string array = "[";
  std::string expected;
  for (const Case& c : cases) {
    array += (array.size() == 1 ? "" : ", ") + JsonString(c.text);
    expected += Hex(c.decoded) + "\n";
  }
  array += "]";
  const test_support::ToolRun decoded =
      test_support::RunTool("python3", {"-c", kDecode}, {.input = array});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err << array;
  EXPECT_EQ(decoded.out, expected) << array;
}

}  // namespace
}  // namespace veldrano
