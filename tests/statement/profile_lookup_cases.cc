#include "profile_lookup_cases.h"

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

}  // namespace

const std::vector<LookupCase>& LookupCases() {
  static const std::vector<LookupCase> cases = {
      // Line ends and blanks.
      {"LineEndLf", "[s]\nk=v\nm=w\n", "s", "m", "w"},
      {"LineEndCrLf", "[s]\r\nk=v\r\nm=w\r\n", "s", "k", "v"},
      {"LineEndLoneCr", "[s]\rk=v\rm=w", "s", "m", "w"},
      {"LastLineWithoutEnd", "[s]\nk=v", "s", "k", "v"},
      {"BlankLinesSkipped", "[s]\n \t\n\n\v\f\nk=v\n", "s", "k", "v"},
      {"BlanksTrimmed", "[s]\n\t\v\f k \t=\f v  x \v\n", "s", "k", "v  x"},
      {"BackslashIsText", "[s]\nk=a\\\nm=b\n", "s", "k", "a\\"},
      {"BackslashNoContinuation", "[s]\nk=a\\\nm=b\n", "s", "m", "b"},
      {"CtrlZIsText", "[s]\nk=a\x1A b\nm=c\n", "s", "m", "c"},
      {"CtrlZInValue", "[s]\nk=a\x1A b\n", "s", "k", "a\x1A b"},
      // Section headers.
      {"HeaderTrailingText", "[H1]trailing\nk=1\n", "H1", "k", "1"},
      {"HeaderLastBracket", "[H4]]\nk=4\n", "H4]", "k", "4"},
      {"HeaderInnerBracket", "[[H5]\nk=5\n", "[H5", "k", "5"},
      {"HeaderNameTrimmed", "  [ \tsp ace ]\nk=v\n", "sp ace", "k", "v"},
      {"HeaderInnerBlanksMatter", "[sp ace]\nk=v\n", "sp  ace", "k", std::nullopt},
      {"OpenBracketIsOrdinaryLine", "[s]\n[ab\nk=v\n", "s", "k", "v"},
      {"OpenBracketNamesKey", "[s]\n[ab=x\n", "s", "[ab", "x"},
      {"LinesBeforeFirstHeader", "k=top\n[s]\nk=low\n", "", "k", "top"},
      {"EmptyHeaderUnreachable", "[]\nk=v\n", "", "k", std::nullopt},
      {"FirstSectionOnly", "[s]\na=1\n[t]\nb=3\n[S]\nb=2\n", "s", "b", std::nullopt},
      {"FirstSectionStillFound", "[s]\na=1\n[S]\nb=2\n", "s", "a", "1"},
      // Comments.
      {"SemicolonComment", "[s]\n  ;k=v\nk=w\n", "s", "k", "w"},
      {"HashIsNoComment", "[s]\n#k=v\n", "s", "#k", "v"},
      {"LaterSemicolonIsText", "[s]\nk=value ; note\n", "s", "k", "value ; note"},
      // Key lines.
      {"LaterEqualsInValue", "[s]\nk = a=b\n", "s", "k", "a=b"},
      {"FirstKeyLineWins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"KeyWithoutValueGivesDefault", "[s]\nk\n", "s", "k", std::nullopt},
      {"KeyWithoutValueHidesLater", "[s]\n k \nk=v\n", "s", "k", std::nullopt},
      {"EmptyValue", "[s]\nk=\n", "s", "k", ""},
      // Names.
      {"AsciiCaseIgnored", "[SeCtIoN]\nKeY=v\n", "section", "kEy", "v"},
      {"HighBytesExact", "[\xC4]\nk=v\n", "\xE4", "k", std::nullopt},
      {"HighBytesEqual", "[\xC4]\nk=v\n", "\xC4", "k", "v"},
      {"AskedNamesTrimmed", "[s]\nk=v\n", " s\t", "\vk ", "v"},
      // NUL bytes.
      {"NulEndsValue", "[s]\nk=ab\0cd\nm=x\n"s, "s", "k", "ab"},
      {"NulDoesNotEndLine", "[s]\nk=a\0b=c\nm=x\n"s, "s", "m", "x"},
      {"NulEndsKey", "[s]\nk\0x=1\n"s, "s", "k", "1"},
      {"NulEndsSectionName", "[s\0x]\nk=1\n"s, "s", "k", "1"},
      // Quote pairs.
      {"DoubleQuotesStripped", "[s]\nk=\"abc\"\n", "s", "k", "abc"},
      {"OnlyOuterPairStripped", "[s]\nk='it''s'\n", "s", "k", "it''s"},
      {"EmptyQuotedValue", "[s]\nk=\"\"\n", "s", "k", ""},
      {"StrippedAfterTrim", "[s]\nk= ' x ' \n", "s", "k", " x "},
      {"MixedQuotesKept", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
      {"LoneQuoteKept", "[s]\nk=\"\n", "s", "k", "\""},
      // Encodings.
      {"NoMarkBytesKept", "[s]\nk=\xE4\xFC\x80\n", "s", "k", "\xE4\xFC\x80"},
      {"Utf8MarkSkipped", "\xEF\xBB\xBF[s]\nk=\xC3\xA4\n", "s", "k", "\xC3\xA4"},
      {"Utf16LeDecoded", Utf16(u"[s]\r\nk=\u00E4\u20AC\U0001F600\r\n", false), "s", "k",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Utf16BeDecoded", Utf16(u"[s]\nk=\u00E4x\n", true), "s", "k", "\xC3\xA4x"},
      {"Utf16LoneSurrogate", Utf16(u"[s]\nk=a", false) + "\x00\xD8\x62\x00"s, "s", "k",
       "a\xEF\xBF\xBD"
       "b"},
  };
  return cases;
}

}  // namespace veldrano
