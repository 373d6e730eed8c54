/*
 * Exercises the settings lookup, which reads a file as pairs of lines (a section line, then an
 * entry line), splits each line on semicolons and decrypts the value field. A lookup names a
 * wanted section, key and number. The first pair that matches any of the three is taken, and its
 * record and the fields that matched are written into the lookup. Bytes come either from a
 * StringByteSource through LookupSettingIn or from a written file through LookupSetting. The
 * checks cover field splitting, number reading, line room, control bytes, read errors, and that
 * several lookups served in one pass agree with each one served alone.
 */
#include "settings/settings_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "settings/value_cipher.h"
#include "settings_file_text.h"

namespace veldrano {

// Found by argument-dependent lookup, so it lives beside SettingsRecord.
void PrintTo(const SettingsRecord& r, std::ostream* os) {
  *os << "{" << r.number << ", \"" << r.section << "\", \"" << r.key << "\", \"" << r.value
      << "\"}";
}
// Lets gtest print the pair and the three match flags when a TakenRecord comparison fails.
void PrintTo(const TakenRecord& t, std::ostream* os) {
  *os << "{pair " << t.pair << ", section " << t.bySection << ", key " << t.byKey << ", number "
      << t.byNumber << "}";
}

namespace {

using test_support::Enc;
using test_support::ScratchDir;

using namespace std::string_literals;

// One lookup over `bytes`.
SettingLookup LookupIn(std::string_view bytes, std::string_view section, std::string_view key,
                       int32_t number) {
  StringByteSource source(bytes);
  SettingLookup lookup(section, key, number);
  // A span of one lookup; the reader writes its record and taken fields in place.
  LookupSettingIn(&source, std::span(&lookup, 1));
  return lookup;
}

// The plain text the reader gives for the value text `valueText`.
std::string Dec(std::string_view valueText) {
  BlowfishContext context;
  std::string plain;
  DecryptValue(valueText, &plain, kSettingsValueKey, &context);
  // c_str() cuts the result at the first zero byte, so the expected text agrees with the reader,
  // which gives "ab" for the plain text "ab\0cd".
  return plain.c_str();
}

// The field rules, seen through lookups that take the record whatever its fields hold.
TEST(LookupSetting, SectionLineFields) {
  struct Case {
    std::string line;
    std::string section;
  };
  // The section is the text between the first and second semicolon; with fewer than two
  // semicolons, as in "A;B\n" or "AB\n", it is empty.
  const Case cases[] = {
      {"A;B;C\n", "B"},   {";B;\n", "B"},
      {"A;B;C;D\n", "B"}, {"A;;B\n", ";B\n"},  // nothing between: the rest from the second ';'
      {";;\n", ";\n"},    {"A;B\n", ""},
      {"AB\n", ""},       {"\n", ""},
  };
  for (const Case& c : cases) {
    // The entry line always carries key K, so the lookup by key takes this first pair whatever the
    // section line holds, which exposes the section field as parsed.
    const SettingLookup lookup = LookupIn(c.line + "1;K;" + Enc("v") + "\n", "", "K", 0);
    EXPECT_EQ(lookup.record.section, c.section) << c.line;
    EXPECT_EQ(lookup.record.value, "v") << c.line;
  }
}

TEST(LookupSetting, EntryLineFields) {
  struct Case {
    std::string line;
    std::string earlierNumberText;  // of a record before it that is not taken
    int32_t number;
    std::string key;
    std::string valueText;  // before decryption
  };
  const std::string v = Enc("v");
  const Case cases[] = {
      {"12;K;" + v + "\n", "", 12, "K", v},
      {"12;K;" + v + ";W\n", "", 12, "K", v + ";W"},
      {"12;;" + v + "\n", "", 12, ";" + v + "\n", v},
      {"12;K;\n", "", 12, "K", "\n"},
      {"12;" + v + "\n", "", 12, "", v},
      {";K;" + v + "\n", "", 0, "K", v},
      {"12;K;" + v, "", 12, "K", ""},  // no line feed: empty value
      // No semicolon: the whole line is the value text, and the number text is what the
      // previous record of the lookup left.
      {v + "\n", "", 0, "", v + "\n"},
      {v, "", 0, "", v},
      {v + "\n", "7", 7, "", v + "\n"},
      {"\n", "7", 7, "", "\n"},
  };
  for (const Case& c : cases) {
    std::string file;
    if (!c.earlierNumberText.empty()) {
      // This earlier pair has section X, key Y and number 7, which match none of S, none and -1,
      // so it is passed over, yet its number text carries into a following entry line that has no
      // semicolon.
      file = "1;X;\n" + c.earlierNumberText + ";Y;" + v + "\n";
    }
    file += "A;S;\n" + c.line;
    // Section S is wanted, so the pair is taken through its section line whatever its entry line
    // holds, and the entry fields can be read back.
    const SettingLookup lookup = LookupIn(file, "S", "none", -1);
    // Dec applies the reader's own decryption to each case's raw value text, so the comparison
    // checks which bytes the reader hands to the cipher.
    EXPECT_EQ(lookup.record, (SettingsRecord{c.number, "S", c.key, Dec(c.valueText)})) << c.line;
  }
}

TEST(LookupSetting, RecordNumberReading) {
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
    // Section S takes the pair, so every number text gets read: leading blanks and one sign are
    // skipped, digits are read up to the first other character, no digits give 0, and values past
    // the int32 range stop at INT32_MAX or INT32_MIN.
    const SettingLookup lookup = LookupIn("A;S;\n" + c.text + ";K;\n", "S", "none", -1);
    EXPECT_EQ(lookup.record.number, c.number) << c.text;
  }
}

// Whole lookups on small files, values encrypted as real settings files hold
// them.
TEST(LookupSetting, Files) {
  const std::string host = Enc("db.example.org");
  const std::string login = Enc("appuser");
  // With a 14-character prefix such as "00000001;NET8;", the entry line is 14 + 384 = 398
  // characters and fits; one more zero makes 399, and the value comes back empty.
  const std::string pad192 = Enc(std::string(192, 'p'));  // 384 hex characters
  struct Case {
    const char* name;
    std::string file;
    std::string wantedSection;
    std::string wantedKey;
    int32_t wantedNumber;
    SettingsRecord expected;
  };
  // For section lines, "1;S;" plus 194 x's is 198 characters and fits with its line feed; with 195
  // x's the line is 199 characters and its line feed spills into a line of its own.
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
  // One scratch directory serves every case, and each case rewrites the same settings.ini.
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("settings.ini", c.file);
    SettingLookup lookup(c.wantedSection, c.wantedKey, c.wantedNumber);
    // Starting from a dirty record shows that a lookup writes the whole record, clearing it to the
    // empty record when nothing is taken.
    lookup.record = {99, "dirty", "dirty", "dirty"};
    EXPECT_FALSE(LookupSetting(path, std::span(&lookup, 1)).failed()) << c.name;
    EXPECT_EQ(lookup.record, c.expected) << c.name;
    // Pairs are numbered from 1, so pair 0 marks a lookup that took nothing; this check ties that
    // to the expected record being empty.
    EXPECT_EQ(lookup.taken.pair != 0, c.expected != SettingsRecord{}) << c.name;

    // The same lookup served together with the run's four: one pass gives each lookup the
    // record it takes when it reads the file alone.
    std::vector<SettingLookup> together = {lookup};
    for (const char* key : {"NET8", "LOGIN", "PASS", "DB_SYSTEM"}) {
      // An empty wanted section and number 0 also match records whose section field is empty or
      // whose number is 0, so pairs with a one-semicolon or blank section line, or number 0, are
      // taken by every one of these keys.
      together.emplace_back("", key, 0);
    }
    LookupSetting(path, together);
    EXPECT_EQ(together[0].record, c.expected) << c.name;
    for (size_t i = 1; i < together.size(); ++i) {
      // The copy keeps the wanted fields, and the solo lookup writes the record and taken values
      // afresh, as the dirty-record check above shows for the record.
      SettingLookup alone = together[i];
      LookupSetting(path, std::span(&alone, 1));
      EXPECT_EQ(together[i].record, alone.record) << c.name << " " << alone.wantedKey;
      EXPECT_EQ(together[i].taken, alone.taken) << c.name << " " << alone.wantedKey;
    }
  }
}

TEST(LookupSetting, TakenRecordSaysWhereAndWhy) {
  // Pair 1 is taken by no lookup by key; pair 2 by NET8 alone; pair 3, with number 0, by every
  // lookup still open, and pair 4 is never reached.
  const std::string file = "1;S;\n1;OTHER;" + Enc("o") + "\n2;S;\n2;NET8;" + Enc("h") +
                           "\n3\n0;PASS;" + Enc("p") + "\n4;S;\n4;LOGIN;" + Enc("u") + "\n";
  StringByteSource source(file);
  std::vector<SettingLookup> lookups;
  for (const char* key : {"NET8", "LOGIN", "PASS"}) {
    lookups.emplace_back("", key, 0);
  }
  LookupSettingIn(&source, lookups);
  // NET8 matches by key only, at pair 2, and once taken it is no longer open when pair 3 is read.
  EXPECT_EQ(lookups[0].taken, (TakenRecord{2, false, true, false}));
  EXPECT_EQ(lookups[0].record.value, "h");
  // Section line "3" has no semicolon, so its section is empty and matches the wanted "", and its
  // number 0 matches too; LOGIN's key differs, so byKey is false, while PASS below matches all
  // three.
  EXPECT_EQ(lookups[1].taken, (TakenRecord{3, true, false, true}));
  EXPECT_EQ(lookups[1].record.value, "p");
  EXPECT_EQ(lookups[2].taken, (TakenRecord{3, true, true, true}));
}

TEST(LookupSetting, UnreadablePathsGiveClearedRecordAndTheReason) {
  ScratchDir dir;
  // One missing file and one directory; the Problem must carry the errno value and its strerror
  // text.
  const struct {
    std::string path;
    int code;
    std::string reason;
  } cases[] = {{dir.path() + "/missing.ini", ENOENT, std::strerror(ENOENT)},
               {dir.path(), EISDIR, std::strerror(EISDIR)}};
  for (const auto& [path, code, reason] : cases) {
    SettingLookup lookup("", "NET8", 0);
    lookup.record = {99, "dirty", "dirty", "dirty"};
    const Problem problem = LookupSetting(path, std::span(&lookup, 1));
    EXPECT_EQ(problem.code, code) << path;
    EXPECT_EQ(problem.message, reason) << path;
    // A failed read still clears both the record and the taken fields of the lookup.
    EXPECT_EQ(lookup.record, SettingsRecord{}) << path;
    EXPECT_EQ(lookup.taken, TakenRecord{}) << path;
  }
}

TEST(LookupSetting, ReadsNoFurtherThanTheRecordsTaken) {
  // Bytes after the last record taken are never read: a source that fails the test if asked for
  // more than the bytes up to there.
  const std::string taken = "1;S;\n1;NET8;" + Enc("h") + "\n2;S;\n2;LOGIN;" + Enc("u") + "\n";
  class LimitedSource : public ByteSource {
   public:
    explicit LimitedSource(std::string bytes) : bytes_(std::move(bytes)) {}
    size_t Read(char* buffer, size_t size) override {
      // Only one Read is allowed. The first call hands over every byte of `taken`, and any second
      // call fails the test, even one that would just see the end of input.
      EXPECT_EQ(calls_++, 0) << "read beyond the records taken";
      const size_t n = std::min(size, bytes_.size());
      std::copy_n(bytes_.data(), n, buffer);
      return n;
    }

   private:
    std::string bytes_;
    int calls_ = 0;
  };
  LimitedSource source(taken);
  // LOGIN is listed first although its pair comes second; both lookups are taken by pair 2, so the
  // reader has to stop without another Read.
  std::vector<SettingLookup> lookups = {{"", "LOGIN", 0}, {"", "NET8", 0}};
  LookupSettingIn(&source, lookups);
  EXPECT_EQ(lookups[0].record, (SettingsRecord{2, "S", "LOGIN", "u"}));
  EXPECT_EQ(lookups[1].record, (SettingsRecord{1, "S", "NET8", "h"}));
}

}  // namespace
}  // namespace veldrano
