#include "statement/profile_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace veldrano {
namespace {

using namespace std::string_literals;

// A file in UTF-16 with its byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct LookupCase {
  const char* name;
  std::string file;
  std::string section;
  std::string key;
  std::string defaultValue;
  std::size_t size;
  std::string expected;  // the buffer's text; its length is the expected count
};

const std::vector<LookupCase>& LookupCases() {
  static const std::vector<LookupCase> cases = {
      // Line ends and blanks.
      {"LineEndLf", "[s]\nk=v\nm=w\n", "s", "m", "", 80, "w"},
      {"LineEndCrLf", "[s]\r\nk=v\r\nm=w\r\n", "s", "k", "", 80, "v"},
      {"LineEndLoneCr", "[s]\rk=v\rm=w", "s", "m", "", 80, "w"},
      {"LastLineWithoutEnd", "[s]\nk=v", "s", "k", "", 80, "v"},
      {"BlankLinesSkipped", "[s]\n \t\n\n\v\f\nk=v\n", "s", "k", "", 80, "v"},
      {"BlanksTrimmed", "[s]\n\t\v\f k \t=\f v  x \v\n", "s", "k", "", 80, "v  x"},
      {"BackslashIsText", "[s]\nk=a\\\nm=b\n", "s", "k", "", 80, "a\\"},
      {"BackslashNoContinuation", "[s]\nk=a\\\nm=b\n", "s", "m", "", 80, "b"},
      {"CtrlZIsText", "[s]\nk=a\x1A b\nm=c\n", "s", "m", "", 80, "c"},
      {"CtrlZInValue", "[s]\nk=a\x1A b\n", "s", "k", "", 80, "a\x1A b"},
      // Section headers.
      {"HeaderTrailingText", "[H1]trailing\nk=1\n", "H1", "k", "", 80, "1"},
      {"HeaderLastBracket", "[H4]]\nk=4\n", "H4]", "k", "", 80, "4"},
      {"HeaderInnerBracket", "[[H5]\nk=5\n", "[H5", "k", "", 80, "5"},
      {"HeaderNameTrimmed", "  [ \tsp ace ]\nk=v\n", "sp ace", "k", "", 80, "v"},
      {"HeaderInnerBlanksMatter", "[sp ace]\nk=v\n", "sp  ace", "k", "d", 80, "d"},
      {"OpenBracketIsOrdinaryLine", "[s]\n[ab\nk=v\n", "s", "k", "", 80, "v"},
      {"OpenBracketNamesKey", "[s]\n[ab=x\n", "s", "[ab", "", 80, "x"},
      {"LinesBeforeFirstHeader", "k=top\n[s]\nk=low\n", "", "k", "", 80, "top"},
      {"EmptyHeaderUnreachable", "[]\nk=v\n", "", "k", "d", 80, "d"},
      {"FirstSectionOnly", "[s]\na=1\n[t]\nb=3\n[S]\nb=2\n", "s", "b", "d", 80, "d"},
      {"FirstSectionStillFound", "[s]\na=1\n[S]\nb=2\n", "s", "a", "", 80, "1"},
      // Comments.
      {"SemicolonComment", "[s]\n  ;k=v\nk=w\n", "s", "k", "", 80, "w"},
      {"HashIsNoComment", "[s]\n#k=v\n", "s", "#k", "", 80, "v"},
      {"LaterSemicolonIsText", "[s]\nk=value ; note\n", "s", "k", "", 80, "value ; note"},
      // Key lines.
      {"LaterEqualsInValue", "[s]\nk = a=b\n", "s", "k", "", 80, "a=b"},
      {"FirstKeyLineWins", "[s]\nk=1\nk=2\n", "s", "k", "", 80, "1"},
      {"KeyWithoutValueGivesDefault", "[s]\nk\n", "s", "k", "d", 80, "d"},
      {"KeyWithoutValueHidesLater", "[s]\n k \nk=v\n", "s", "k", "d", 80, "d"},
      {"EmptyValue", "[s]\nk=\n", "s", "k", "d", 80, ""},
      // Names.
      {"AsciiCaseIgnored", "[SeCtIoN]\nKeY=v\n", "section", "kEy", "", 80, "v"},
      {"HighBytesExact", "[\xC4]\nk=v\n", "\xE4", "k", "d", 80, "d"},
      {"HighBytesEqual", "[\xC4]\nk=v\n", "\xC4", "k", "d", 80, "v"},
      {"AskedNamesTrimmed", "[s]\nk=v\n", " s\t", "\vk ", "", 80, "v"},
      // NUL bytes.
      {"NulEndsValue", "[s]\nk=ab\0cd\nm=x\n"s, "s", "k", "", 80, "ab"},
      {"NulDoesNotEndLine", "[s]\nk=a\0b=c\nm=x\n"s, "s", "m", "", 80, "x"},
      {"NulEndsKey", "[s]\nk\0x=1\n"s, "s", "k", "", 80, "1"},
      {"NulEndsSectionName", "[s\0x]\nk=1\n"s, "s", "k", "", 80, "1"},
      // Quote pairs.
      {"DoubleQuotesStripped", "[s]\nk=\"abc\"\n", "s", "k", "", 80, "abc"},
      {"OnlyOuterPairStripped", "[s]\nk='it''s'\n", "s", "k", "", 80, "it''s"},
      {"EmptyQuotedValue", "[s]\nk=\"\"\n", "s", "k", "d", 80, ""},
      {"StrippedAfterTrim", "[s]\nk= ' x ' \n", "s", "k", "", 80, " x "},
      {"MixedQuotesKept", "[s]\nk=\"a'\n", "s", "k", "", 80, "\"a'"},
      {"LoneQuoteKept", "[s]\nk=\"\n", "s", "k", "", 80, "\""},
      // The default.
      {"MissingSectionDefault", "[s]\nk=v\n", "t", "k", "dflt", 80, "dflt"},
      {"MissingKeyDefault", "[s]\nk=v\n", "s", "m", "dflt", 80, "dflt"},
      {"EmptyFileDefault", "", "s", "k", "dflt", 80, "dflt"},
      {"DefaultTrailingBlanksRemoved", "", "s", "k", " dflt \t", 80, " dflt"},
      {"DefaultQuotesRemoved", "", "s", "k", "'dflt'", 80, "dflt"},
      {"DefaultCut", "", "s", "k", "abcdef", 3, "ab"},
      // Truncation.
      {"FitsWithRoom", "[s]\nk=abcdef\n", "s", "k", "", 7, "abcdef"},
      {"CutToSizeMinusOne", "[s]\nk=abcdef\n", "s", "k", "", 6, "abcde"},
      {"SizeOneGivesEmpty", "[s]\nk=abcdef\n", "s", "k", "", 1, ""},
      {"QuotedFitsExactly", "[s]\nk=\"abcde\"\n", "s", "k", "", 6, "abcde"},
      {"QuotedCut", "[s]\nk=\"abcde\"\n", "s", "k", "", 5, "abcd"},
      // Encodings.
      {"NoMarkBytesKept", "[s]\nk=\xE4\xFC\x80\n", "s", "k", "", 80, "\xE4\xFC\x80"},
      {"Utf8MarkSkipped", "\xEF\xBB\xBF[s]\nk=\xC3\xA4\n", "s", "k", "", 80, "\xC3\xA4"},
      {"Utf16LeDecoded", Utf16(u"[s]\r\nk=\u00E4\u20AC\U0001F600\r\n", false), "s", "k", "", 80,
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Utf16BeDecoded", Utf16(u"[s]\nk=\u00E4x\n", true), "s", "k", "", 80, "\xC3\xA4x"},
      {"Utf16LoneSurrogate", Utf16(u"[s]\nk=a", false) + "\x00\xD8\x62\x00"s, "s", "k", "", 80,
       "a\xEF\xBF\xBD"
       "b"},
  };
  return cases;
}

void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookupTest, GivesCountAndBytes) {
  const LookupCase& c = GetParam();
  ProfileFile file(c.file);
  std::vector<char> buffer(c.size + 1, '#');
  const std::size_t count =
      GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer.data(), c.size, file);
  EXPECT_EQ(count, c.expected.size());
  EXPECT_EQ(std::string(buffer.data(), count), c.expected);
  EXPECT_EQ(buffer[count], '\0');
}

INSTANTIATE_TEST_SUITE_P(Rules, ProfileLookupTest, ::testing::ValuesIn(LookupCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, SizeZeroWritesNothing) {
  ProfileFile file("[s]\nk=v\n");
  char buffer[2] = {'#', '#'};
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 0, file), 0u);
  EXPECT_EQ(buffer[0], '#');
}

TEST(ProfileFile, LookupsAcrossSectionsAgree) {
  ProfileFile file("a=0\n[s]\nk=1\n[t]\nk=2\n");
  std::string_view value;
  ASSERT_TRUE(file.Find("s", "k", &value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(file.Find("t", "k", &value));
  EXPECT_EQ(value, "2");
  ASSERT_TRUE(file.Find("S", "K", &value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(file.Find("", "a", &value));
  EXPECT_EQ(value, "0");
  EXPECT_FALSE(file.Find("s", "a", &value));
}

TEST(ProfileFile, MissingFileAndDirectoryGiveDefault) {
  const std::string dir = ::testing::TempDir();
  for (const std::string& path : {dir + "/no-such-statement-file.INI", dir}) {
    SCOPED_TRACE(path);
    ProfileFile file = ProfileFile::Load(path);
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, sizeof buffer, file), 1u);
    EXPECT_STREQ(buffer, "d");
  }
}

TEST(ProfileFile, LoadsFileBytes) {
  const std::string path =
      ::testing::TempDir() + "/profile_file_test_" + std::to_string(getpid()) + ".INI";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("\xEF\xBB\xBF[s]\r\nk='x'\r\n", out);
  std::fclose(out);
  ProfileFile file = ProfileFile::Load(path);
  std::remove(path.c_str());
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, sizeof buffer, file), 1u);
  EXPECT_STREQ(buffer, "x");
}

}  // namespace
}  // namespace veldrano
