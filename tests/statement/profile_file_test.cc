#include "statement/profile_file.h"

#include "profile_lookup_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace veldrano {

// Found by GoogleTest through the case's namespace.
void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.name;
}

namespace {

class ProfileLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookupTest, FindsTheValue) {
  const LookupCase& c = GetParam();
  const ProfileFile file(c.file);
  std::string_view value;
  const bool found = file.Find(c.section, c.key, &value);
  EXPECT_EQ(found ? std::optional<std::string>(value) : std::nullopt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, ProfileLookupTest, ::testing::ValuesIn(LookupCases()),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST(ProfileFile, MissingFileAndDirectoryReadAsEmpty) {
  const std::string dir = ::testing::TempDir();
  for (const std::string& path : {dir + "/no-such-statement-file.INI", dir}) {
    SCOPED_TRACE(path);
    const ProfileFile file = ProfileFile::Load(path);
    std::string_view value;
    EXPECT_FALSE(file.Find("s", "k", &value));
  }
}

TEST(ProfileFile, LoadsFileBytes) {
  const std::string path =
      ::testing::TempDir() + "/profile_file_test_" + std::to_string(getpid()) + ".INI";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("\xEF\xBB\xBF[s]\r\nk='x'\r\n", out);
  std::fclose(out);
  const ProfileFile file = ProfileFile::Load(path);
  std::remove(path.c_str());
  std::string_view value;
  ASSERT_TRUE(file.Find("s", "k", &value));
  EXPECT_EQ(value, "x");
}

}  // namespace
}  // namespace veldrano
