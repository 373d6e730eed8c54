/*
 * Checks TextLineReader, which pulls bytes from a ByteSource and returns them one line at a time.
 * The cases show that CR LF becomes LF before a line is measured, that lone CRs and NUL bytes stay
 * as data, and that Ctrl-Z ends the input. A line is cut once it reaches the given room, with the
 * line feed counted toward it.
 */
#include "settings/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrano {
namespace {

using namespace std::string_literals;

std::vector<std::string> ReadAllLines(std::string_view bytes, size_t room) {
  StringByteSource source(bytes);
  TextLineReader reader(&source);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(room, &line)) {
    lines.push_back(line);
  }
  // Once ReadLine returns false the line is left empty, even after a last line that had no line
  // feed.
  EXPECT_TRUE(line.empty());
  return lines;
}

TEST(TextLineReader, TranslatesThenSplits) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t room;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lf", "a\nb\n", 10, {"a\n", "b\n"}},
      {"crlf", "a\r\nb\r\n", 10, {"a\n", "b\n"}},
      {"last line without lf", "a\nb", 10, {"a\n", "b"}},
      {"lone cr kept", "a\rb\r\n", 10, {"a\rb\n"}},
      {"cr cr lf keeps one cr", "a\r\r\n", 10, {"a\r\n"}},
      {"cr at end kept", "a\r", 10, {"a\r"}},
      {"blank lines", "\n\r\n\n", 10, {"\n", "\n", "\n"}},
      {"ctrl-z ends the file", "a\nb\x1A\nc\n", 10, {"a\n", "b"}},
      {"ctrl-z first",
       "\x1A"
       "a\n",
       10,
       {}},
      {"cr before ctrl-z kept", "a\r\x1A\n", 10, {"a\r"}},
      {"empty", "", 10, {}},
      {"nul bytes are data", "a\0b\n\0\n"s, 10, {"a\0b\n"s, "\0\n"s}},
      {"room splits a line", "abcdefg\n", 3, {"abc", "def", "g\n"}},
      {"line feed counts toward room", "abc\n", 3, {"abc", "\n"}},
      {"crlf translated before the room counts", "ab\r\ncd", 3, {"ab\n", "cd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAllLines(c.bytes, c.room), c.lines) << c.name;
  }
}

TEST(TextLineReader, CrLfAcrossBufferRefill) {
  // The reader refills 64 KiB at a time; a CR at the end of one fill and its
  // LF at the start of the next still make one line feed.
  for (size_t before : {65535u, 65536u, 131071u}) {
    const std::string bytes = std::string(before, 'x') + "\r\nnext";
    // A room of 1 MiB keeps the long line whole, so only the refill boundary is under test.
    const auto lines = ReadAllLines(bytes, 1u << 20);
    ASSERT_EQ(lines.size(), 2u) << before;
    EXPECT_EQ(lines[0], std::string(before, 'x') + "\n");
    EXPECT_EQ(lines[1], "next");
  }
}

}  // namespace
}  // namespace veldrano
