/*
 * Tests FillConnectionSettings, which reads a settings file of lines such as number;key;value,
 * with values written by test_support::Enc. It fills the host, login, password and database system
 * of a ConnectionSettings, and can also fill a four-entry SettingLookup array that records which
 * record each field took. The cases show long values and values containing ';' taken whole, a
 * record numbered 0 answering every field, and a missing file clearing all four fields and
 * returning ENOENT.
 */
#include "settings/connection_settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "scratch_dir.h"
#include "settings_file_text.h"

namespace veldrano {
namespace {

using test_support::Enc;
using test_support::ScratchDir;

TEST(FillConnectionSettings, FourLookupsByKey) {
  ScratchDir dir;
  // Four numbered pairs, each an "S" line and a key line, with CR LF line ends. The password holds
  // a ';', which has to survive as part of the value.
  const std::string path =
      dir.Write("kd.ini", "1;S;\r\n1;DB_SYSTEM;" + Enc("MYSQL") + "\r\n2;S;\r\n2;PASS;" +
                              Enc("s3cr;t") + "\r\n3;S;\r\n3;NET8;" + Enc("db.example.org") +
                              "\r\n4;S;\r\n4;LOGIN;" + Enc(std::string(150, 'u')) + "\r\n");
  ConnectionSettings settings;
  std::array<SettingLookup, 4> lookups;
  EXPECT_FALSE(FillConnectionSettings(path, &settings, &lookups).failed());
  EXPECT_EQ(settings.host, "db.example.org");
  EXPECT_EQ(settings.login, std::string(150, 'u'));  // longer than 20 or 31: taken whole
  EXPECT_EQ(settings.password, "s3cr;t");
  EXPECT_EQ(settings.dbSystem, "MYSQL");
  // The lookups follow the field order host, login, password, database system. They took pairs 3
  // (NET8), 4 (LOGIN), 2 (PASS) and 1 (DB_SYSTEM), whatever order the file lists them in.
  EXPECT_EQ(lookups[0].taken.pair, 3);
  EXPECT_EQ(lookups[1].taken.pair, 4);
  EXPECT_EQ(lookups[2].taken.pair, 2);
  EXPECT_EQ(lookups[3].taken.pair, 1);
  EXPECT_EQ(lookups[2].record.key, "PASS");
  // A lookup keeps the record's key but not its value, so the password exists only in settings.
  for (const SettingLookup& lookup : lookups) {
    EXPECT_EQ(lookup.record.value, "") << "values are handed over in settings only";
  }
}

TEST(FillConnectionSettings, RecordWithNumberZeroAnswersEveryKey) {
  ScratchDir dir;
  // LF line ends only, and a "0;NET8" record with no "0;S" line in front of it.
  const std::string path =
      dir.Write("kd.ini", "1;S;\n0;NET8;" + Enc("host") + "\n2;S;\n2;LOGIN;" + Enc("user") + "\n");
  // Every field starts as "x", so the checks show that each one was overwritten.
  ConnectionSettings settings{"x", "x", "x", "x"};
  std::array<SettingLookup, 4> lookups;
  FillConnectionSettings(path, &settings, &lookups);
  for (const std::string* value :
       {&settings.host, &settings.login, &settings.password, &settings.dbSystem}) {
    EXPECT_EQ(*value, "host");
  }
  // Even the database system lookup took the NET8 record, since its number 0 answers every key.
  EXPECT_EQ(lookups[3].record.key, "NET8");
  EXPECT_EQ(lookups[3].taken, (TakenRecord{1, false, false, true}));
}

// Uses the call without lookups. A missing file still empties the four prefilled fields, and its
// error code is ENOENT.
TEST(FillConnectionSettings, MissingFileGivesEmptyValues) {
  ScratchDir dir;
  ConnectionSettings settings{"x", "x", "x", "x"};
  EXPECT_EQ(FillConnectionSettings(dir.path() + "/missing.ini", &settings).code, ENOENT);
  EXPECT_EQ(settings.host, "");
  EXPECT_EQ(settings.login, "");
  EXPECT_EQ(settings.password, "");
  EXPECT_EQ(settings.dbSystem, "");
}

}  // namespace
}  // namespace veldrano
