#include "settings/settings_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "settings_file_text.h"

namespace veldrano {

// Found by argument-dependent lookup, so it lives beside SettingsRecord.
void PrintTo(const SettingsRecord& r, std::ostream* os) {
  *os << "{" << r.number << ", \"" << r.section << "\", \"" << r.key << "\", \"" << r.value
      << "\"}";
}

namespace {

using test_support::Enc;
using test_support::ScratchDir;

using namespace std::string_literals;

TEST(FindNthChar, Positions) {
  struct Case {
    std::string text;
    int n;
    std::ptrdiff_t position;
  };
  const Case cases[] = {
      {"a;b;c", 1, 1}, {"a;b;c", 2, 3}, {"a;b;c;d", 2, 3}, {"a;b", 2, 1},  // last when too few
      {"abc", 1, -1},  {"", 1, -1},     {";", 1, 0},       {";;", 2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNthChar(c.text, ';', c.n), c.position) << c.text << " n=" << c.n;
  }
}

TEST(CopySubstring, LengthRules) {
  struct Case {
    std::ptrdiff_t start;
    std::ptrdiff_t length;
    std::string result;
  };
  const Case cases[] = {
      {2, 3, "cde"},  {0, 0, "abcdef"},                 // 0: the rest of the text
      {4, 0, "ef"},   {6, 0, ""},       {4, 10, "ef"},  // cut at the source's end
      {2, -1, "old"},                                   // negative: unchanged
      {9, 2, ""},
  };
  for (const Case& c : cases) {
    std::string destination = "old";
    CopySubstring("abcdef", c.start, c.length, &destination);
    EXPECT_EQ(destination, c.result) << c.start << "," << c.length;
  }
}

TEST(ReadRecordNumber, DecimalReading) {
  struct Case {
    std::string text;
    int32_t number;
  };
  const Case cases[] = {
      {"12", 12},
      {" \t+7x", 7},
      {"-5", -5},
      {"007", 7},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999", INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRecordNumber(c.text), c.number) << c.text;
  }
}

// The field rules on one pair of lines, before any decryption.
TEST(ExtractRecordFields, SectionLine) {
  struct Case {
    std::string line;
    std::string section;
  };
  const Case
      cases[] =
          {
              {"A;B;C\n", "B"},   {";B;\n", "B"}, {"A;B;C;D\n", "B"},
              {"A;;B\n", ";B\n"},  // nothing between: the rest from the second ';'
              {";;\n", ";\n"},    {"A;B\n", ""},  {"AB\n", ""},
              {"\n", ""},         {"A;B;", "B"},
          };
  for (const Case& c : cases) {
    SettingsRecord record;
    std::string numberText;
    ExtractRecordFields(c.line, "1;K;V\n", &numberText, &record);
    EXPECT_EQ(record.section, c.section) << c.line;
  }
}

TEST(ExtractRecordFields, EntryLine) {
  struct Case {
    std::string line;
    std::string numberTextBefore;
    SettingsRecord fields;  // section unused
  };
  const Case cases[] = {
      {"12;K;V\n", "", {12, "", "K", "V"}},
      {"12;K;V;W\n", "", {12, "", "K", "V;W"}},
      {"12;;V\n", "", {12, "", ";V\n", "V"}},
      {"12;K;\n", "", {12, "", "K", "\n"}},
      {"12;V\n", "", {12, "", "", "V"}},
      {";K;V\n", "", {0, "", "K", "V"}},
      {"12;K;V", "", {12, "", "K", ""}},  // no line feed: empty value
      {" -5x;K;V\n", "", {-5, "", "K", "V"}},
      {"99999999999;K;V\n", "", {INT32_MAX, "", "K", "V"}},
      // No semicolon: the whole line is the value and the number text is
      // what the previous record of the lookup left.
      {"V\n", "", {0, "", "", "V\n"}},
      {"V", "", {0, "", "", "V"}},
      {"V\n", "7", {7, "", "", "V\n"}},
      {"\n", "7", {7, "", "", "\n"}},
  };
  for (const Case& c : cases) {
    SettingsRecord record;
    std::string numberText = c.numberTextBefore;
    ExtractRecordFields("A;S;\n", c.line, &numberText, &record);
    record.section.clear();
    EXPECT_EQ(record, c.fields) << c.line;
  }
}

// Whole lookups on small files, values encrypted as real settings files hold
// them.
TEST(LookupSetting, Files) {
  const std::string host = Enc("db.example.org");
  const std::string login = Enc("appuser");
  const std::string pad192 = Enc(std::string(192, 'p'));  // 384 hex characters
  struct Case {
    const char* name;
    std::string file;
    std::string wantedSection;
    std::string wantedKey;
    int32_t wantedNumber;
    SettingsRecord expected;
  };
  const std::vector<Case> cases = {
      {"lf", "1;S;\n1;NET8;" + host + "\n", "", "NET8", 0, {1, "S", "NET8", "db.example.org"}},
      {"crlf",
       "1;S;\r\n1;NET8;" + host + "\r\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", "db.example.org"}},
      {"second record",
       "1;S;\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "",
       "NET8",
       0,
       {2, "T", "NET8", "db.example.org"}},
      {"first of two taken",
       "1;S;\n1;NET8;" + host + "\n2;S;\n2;NET8;" + login + "\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", "db.example.org"}},
      {"keys compared exactly",
       "1;S;\n1;net8;" + login + "\n2;S;\n2;NET8 ;" + login + "\n3;S;\n3;NET8;" + host + "\n",
       "",
       "NET8",
       0,
       {3, "S", "NET8", "db.example.org"}},
      {"not found", "1;S;\n1;net8;" + host + "\n", "", "NET8", 0, {}},
      {"empty file", "", "", "NET8", 0, {}},
      {"taken by section",
       "1;S;\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "T",
       "none",
       -1,
       {2, "T", "NET8", "db.example.org"}},
      {"taken by number",
       "1;S;\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "none",
       "none",
       2,
       {2, "T", "NET8", "db.example.org"}},
      // Records every lookup by key takes, whatever their key.
      {"section line with one semicolon",
       "1;S\n5;LOGIN;" + login + "\n",
       "",
       "NET8",
       0,
       {5, "", "LOGIN", "appuser"}},
      {"blank section line",
       "\n5;LOGIN;" + login + "\n",
       "",
       "NET8",
       0,
       {5, "", "LOGIN", "appuser"}},
      {"number 0", "1;S;\n0;LOGIN;" + login + "\n", "", "NET8", 0, {0, "S", "LOGIN", "appuser"}},
      {"empty number field",
       "1;S;\n;LOGIN;" + login + "\n",
       "",
       "NET8",
       0,
       {0, "S", "LOGIN", "appuser"}},
      {"number without digits",
       "1;S;\n+x;LOGIN;" + login + "\n",
       "",
       "NET8",
       0,
       {0, "S", "LOGIN", "appuser"}},
      // No semicolon: the whole line, line feed and all, is the value text.
      {"first entry line without semicolon",
       "1;S;\n" + login + "\n",
       "",
       "NET8",
       0,
       {0, "S", "", "appuser"}},
      // The value text.
      {"empty value field", "1;S;\n1;NET8;\n", "", "NET8", 0, {1, "S", "NET8", ""}},
      {"last entry line without lf", "1;S;\n1;NET8;" + host, "", "NET8", 0, {1, "S", "NET8", ""}},
      {"zero byte in plain text",
       "1;S;\n1;NET8;" + Enc("ab\0cd"s) + "\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", "ab"}},
      {"short trailing group left out",
       "1;S;\n1;NET8;" + host + "ABC\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", "db.example.org"}},
      // Reading.
      {"lone cr kept in key", "1;S;\n1;NET8\r;" + host + "\n", "", "NET8", 0, {}},
      {"ctrl-z ends the file",
       "1;S;\n1;LOGIN;" + login +
           "\n\x1A"
           "2;S;\n2;NET8;" +
           host + "\n",
       "",
       "NET8",
       0,
       {}},
      {"ctrl-z inside an entry line",
       "1;S;\n1;NET8;" + host + "\x1A\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", ""}},
      {"odd last line never examined",
       "1;S;\n1;LOGIN;" + login + "\n1;NET8;" + host + "\n",
       "",
       "NET8",
       0,
       {}},
      {"nul ends the text of an entry line",
       "1;S;\n1;NET8;" + host + "\0tail\n"s,
       "",
       "NET8",
       0,
       {1, "S", "NET8", ""}},
      {"nul in section line",
       "1;S\0;T;\n5;LOGIN;"s + login + "\n",
       "",
       "NET8",
       0,
       {5, "", "LOGIN", "appuser"}},
      {"section line of 198 characters fits",
       "1;S;" + std::string(194, 'x') + "\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "",
       "NET8",
       -1,
       {2, "T", "NET8", "db.example.org"}},
      // 199 characters before the line feed: the line feed alone becomes the
      // entry line and every later line moves to the other half of a pair.
      {"section line of 199 characters shifts the pairing",
       "1;S;" + std::string(195, 'x') + "\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "",
       "NET8",
       -1,
       {}},
      {"nul counts toward the room",
       "1;S;\0"s + std::string(194, 'x') + "\n1;LOGIN;" + login + "\n2;T;\n2;NET8;" + host + "\n",
       "",
       "NET8",
       -1,
       {}},
      {"entry line of 398 characters fits",
       "1;S;\n00000001;NET8;" + pad192 + "\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", std::string(192, 'p')}},
      {"entry line of 399 characters is cut",
       "1;S;\n000000001;NET8;" + pad192 + "\n",
       "",
       "NET8",
       0,
       {1, "S", "NET8", ""}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("settings.ini", c.file);
    SettingsRecord record{99, "dirty", "dirty", "dirty"};
    LookupSetting(c.wantedSection, c.wantedKey, c.wantedNumber, path, &record);
    EXPECT_EQ(record, c.expected) << c.name;
  }
}

TEST(LookupSetting, NumberTextCarriesOverWithinOneLookupOnly) {
  // The second entry line has no semicolon, so its number is read from the
  // number text the first record left: 7. A new lookup starts empty: 0.
  ScratchDir dir;
  const std::string carried = dir.Write("a.ini", "1;S;\n7;LOGIN;" + Enc("u") + "\n2;T;\nnone\n");
  const std::string fresh = dir.Write("b.ini", "2;T;\nnone\n");
  SettingsRecord record;
  LookupSetting("T", "none", 99, carried, &record);
  EXPECT_EQ(record, (SettingsRecord{7, "T", "", ""}));
  LookupSetting("T", "none", 99, fresh, &record);
  EXPECT_EQ(record, (SettingsRecord{0, "T", "", ""}));
}

TEST(LookupSetting, UnreadablePathsGiveClearedRecord) {
  ScratchDir dir;
  for (const std::string& path : {dir.path() + "/missing.ini", dir.path()}) {
    SettingsRecord record{99, "dirty", "dirty", "dirty"};
    LookupSetting("", "NET8", 0, path, &record);
    EXPECT_EQ(record, SettingsRecord{}) << path;
  }
}

TEST(LookupSetting, ReadsNoFurtherThanTheRecordTaken) {
  // Bytes after the record taken are never read: a source that fails the
  // test if asked for more than the first record's bytes.
  const std::string first = "1;S;\n1;NET8;" + Enc("h") + "\n";
  class LimitedSource : public ByteSource {
   public:
    explicit LimitedSource(std::string bytes) : bytes_(std::move(bytes)) {}
    size_t Read(char* buffer, size_t size) override {
      EXPECT_EQ(calls_++, 0) << "read beyond the record taken";
      const size_t n = std::min(size, bytes_.size());
      std::copy_n(bytes_.data(), n, buffer);
      return n;
    }

   private:
    std::string bytes_;
    int calls_ = 0;
  };
  LimitedSource source(first);
  SettingsRecord record;
  LookupSettingIn(&source, "", "NET8", 0, &record);
  EXPECT_EQ(record, (SettingsRecord{1, "S", "NET8", "h"}));
}

}  // namespace
}  // namespace veldrano
