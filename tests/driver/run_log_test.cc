#include "driver/run_log.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrano {
namespace {

TEST(MaskQuotedParts, HidesEveryQuotedValue) {
  struct Case {
    std::string message;
    std::string masked;
  };
  const Case cases[] = {
      {"Duplicate entry 'geheim-42' for key 'PRIMARY'",
       "Duplicate entry '\xE2\x80\xA6' for key '\xE2\x80\xA6'"},
      {"Incorrect integer value: 'abc' for column `status` at row 1",
       "Incorrect integer value: '\xE2\x80\xA6' for column `status` at row 1"},
      // The rest of the statement, quotes and all, up to the last quote.
      {"You have an error in your SQL syntax; check the manual ... near 'x' WHERE a = 'b'' at "
       "line 1",
       "You have an error in your SQL syntax; check the manual ... near '\xE2\x80\xA6' at line 1"},
      {"Access denied for user 'u'@'localhost' (using password: YES)",
       "Access denied for user '\xE2\x80\xA6'@'\xE2\x80\xA6' (using password: YES)"},
      {"unclosed 'secret", "unclosed '\xE2\x80\xA6"},
      {"Lost connection to server during query", "Lost connection to server during query"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskQuotedParts(c.message), c.masked) << c.message;
  }
}

TEST(FormatRunRecord, OneLineWhateverTheTextsHold) {
  RunRecord record;
  record.section = "GET\"TERM\n";
  record.settingsPath = "C:\\kd.ini";
  record.exitCode = 4;
  record.errorNumber = 1062;
  record.errorMessage = "Duplicate entry '\xE2\x80\xA6'";
  record.rowsChanged = 0;
  record.attempts = 2;
  record.durationMs = 17;
  EXPECT_EQ(FormatRunRecord(record),
            "section=\"GET\\\"TERM\\x0A\" settings=\"C:\\\\kd.ini\" exit=4 error=1062 "
            "message=\"Duplicate entry '\xE2\x80\xA6'\" rows=0 attempts=2 duration_ms=17");

  // Warnings come last, only when there are any.
  record.warnings = {"placeholder $parm03 has no value", "two\nlines"};
  EXPECT_TRUE(FormatRunRecord(record).ends_with(
      " duration_ms=17 warnings=\"placeholder $parm03 has no value; two\\x0Alines\""))
      << FormatRunRecord(record);
}

}  // namespace
}  // namespace veldrano
