#include "settings/connection_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"
#include "settings_file_text.h"

namespace veldrano {
namespace {

using test_support::Enc;
using test_support::ScratchDir;

TEST(FillConnectionSettings, FourLookupsByKey) {
  ScratchDir dir;
  const std::string path =
      dir.Write("kd.ini", "1;S;\r\n1;DB_SYSTEM;" + Enc("MYSQL") + "\r\n2;S;\r\n2;PASS;" +
                              Enc("s3cr;t") + "\r\n3;S;\r\n3;NET8;" + Enc("db.example.org") +
                              "\r\n4;S;\r\n4;LOGIN;" + Enc(std::string(150, 'u')) + "\r\n");
  ConnectionSettings settings;
  std::array<SettingsRecord, 4> records;
  FillConnectionSettings(path, &settings, &records);
  EXPECT_EQ(settings.host, "db.example.org");
  EXPECT_EQ(settings.login, std::string(150, 'u'));  // longer than 20 or 31: taken whole
  EXPECT_EQ(settings.password, "s3cr;t");
  EXPECT_EQ(settings.dbSystem, "MYSQL");
  EXPECT_EQ(records[0].number, 3);
  EXPECT_EQ(records[1].number, 4);
  EXPECT_EQ(records[2].number, 2);
  EXPECT_EQ(records[3].number, 1);
  EXPECT_EQ(records[2].key, "PASS");
}

TEST(FillConnectionSettings, RecordWithNumberZeroAnswersEveryKey) {
  ScratchDir dir;
  const std::string path =
      dir.Write("kd.ini", "1;S;\n0;NET8;" + Enc("host") + "\n2;S;\n2;LOGIN;" + Enc("user") + "\n");
  ConnectionSettings settings{"x", "x", "x", "x"};
  std::array<SettingsRecord, 4> records;
  FillConnectionSettings(path, &settings, &records);
  for (const std::string* value :
       {&settings.host, &settings.login, &settings.password, &settings.dbSystem}) {
    EXPECT_EQ(*value, "host");
  }
  EXPECT_EQ(records[3].key, "NET8");
}

TEST(FillConnectionSettings, MissingFileGivesEmptyValues) {
  ScratchDir dir;
  ConnectionSettings settings{"x", "x", "x", "x"};
  FillConnectionSettings(dir.path() + "/missing.ini", &settings);
  EXPECT_EQ(settings.host, "");
  EXPECT_EQ(settings.login, "");
  EXPECT_EQ(settings.password, "");
  EXPECT_EQ(settings.dbSystem, "");
}

}  // namespace
}  // namespace veldrano
