#include "statement/statement_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "statement/profile_file.h"

namespace veldrano {
namespace {

// Lines of any length are taken whole.
const std::string k80(80, 'a');
const std::string k240(240, 'c');
const std::string k100k(100000, 'd');

struct ReaderCase {
  const char* name;
  std::string file;
  int result;
  std::string text;
};

const std::vector<ReaderCase>& ReaderCases() {
  static const std::vector<ReaderCase> cases = {
      {"MissingSection", "[other]\nSQL001=x\n", 3, " "},
      {"MissingFirstKey", "[s]\nSQL002=x\n", 3, " "},
      {"EmptyFirstKey", "[s]\nSQL001=\nSQL002=x\n", 3, " "},
      {"OneLine", "[s]\nSQL001=UPDATE t SET a=1\n", 0, " UPDATE t SET a=1 "},
      {"GapEndsStatement", "[s]\nSQL001=a\nSQL002=b\nSQL004=d\n", 0, " a b "},
      {"LongLinesWhole", "[s]\nSQL001=" + k100k + "\nSQL002=" + k240 + "\nSQL003=" + k80 + "\n", 0,
       " " + k100k + " " + k240 + " " + k80 + " "},
      {"QuotedLineLosesQuotes", "[s]\nSQL001=UPDATE t SET a=\nSQL002='x'\nSQL003=\"b = 'y'\"\n", 0,
       " UPDATE t SET a= x b = 'y' "},
      {"CrLfLines", "[s]\r\nSQL001=a\r\nSQL002=b\r\n", 0, " a b "},
  };
  return cases;
}

void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

// 0 when `file`'s section "s" yields a statement, 3 (a run's exit code for it) when not.
int Assembled(const ProfileFile& file, std::string* text) {
  StatementReport report;
  AssembleStatement(file, "s", text, &report);
  return report.problem == StatementProblem::kNone ? 0 : 3;
}

class ReaderTableTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTableTest, AssemblesStatement) {
  const ReaderCase& c = GetParam();
  const ProfileFile file(c.file);
  std::string text = "left over";
  EXPECT_EQ(Assembled(file, &text), c.result);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTableTest, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssembleStatement, RefusesAStatementThatGoesOnBeyondKey999) {
  std::string file = "[s]\n";
  std::string expected;
  for (int n = 1; n <= 1000; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "SQL%03d=%d\n", n, n);
    file += line;
    if (n <= 999) {
      expected += " " + std::to_string(n);
    }
  }
  std::string text;
  EXPECT_EQ(Assembled(ProfileFile(file), &text), 3);
  EXPECT_EQ(text, " ");
  // Without SQL1000, or with an empty one, 999 lines are a statement.
  const std::string without1000 = file.substr(0, file.find("SQL1000="));
  for (const std::string& variant : {without1000, without1000 + "SQL1000=\n"}) {
    EXPECT_EQ(Assembled(ProfileFile(variant), &text), 0);
    EXPECT_EQ(text, expected + " ");
  }
}

TEST(AppendStatementLine, PutsOneBlankBeforeEveryLine) {
  std::string text;
  AppendStatementLine(&text, "");
  EXPECT_EQ(text, " ");
  AppendStatementLine(&text, "a b");
  text.shrink_to_fit();
  AppendStatementLine(&text, "");
  EXPECT_EQ(text, "  a b ");
}

// Runs each test in a fresh temporary working directory, so tests running as parallel processes
// never see each other's statement files.
class StatementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = std::filesystem::temp_directory_path() / "statement_reader.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // Runs GetIniValues; *result is 0 when a statement was read, 3 when not. Returns the problem's
  // message.
  static std::string Run(const std::string& section, const std::string& dbSystem, int* result,
                         std::string* text) {
    const Problem problem = GetIniValues(section, dbSystem, text);
    *result = problem.failed() ? 3 : 0;
    return problem.message;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

TEST_F(StatementFileTest, ReadsFileNamedAfterDbSystem) {
  Write("VELDRANO.MYSQL.INI", "[GETTERM]\r\nSQL001=UPDATE t\r\nSQL002=SET a=1\r\n");
  int result = -1;
  std::string text;
  EXPECT_EQ(Run("GETTERM", "MYSQL", &result, &text), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text, " UPDATE t SET a=1 ");
}

TEST_F(StatementFileTest, MissingFileGivesThreeAndTheSystemsReason) {
  Write("VELDRANO.MySQL.INI", "[s]\nSQL001=x\n");  // the name's case must match exactly
  int result = -1;
  std::string text;
  EXPECT_EQ(Run("s", "MYSQL", &result, &text), "./VELDRANO.MYSQL.INI (working directory " +
                                                   std::filesystem::current_path().string() +
                                                   "): No such file or directory");
  EXPECT_EQ(result, 3);
  EXPECT_EQ(text, " ");
}

// A directory or a FIFO in place of the file is no statement file; the FIFO, which has no
// writer, is refused at once instead of stalling the run.
TEST_F(StatementFileTest, NoRegularFileGivesThreeAtOnce) {
  ASSERT_EQ(mkdir("VELDRANO.X.INI", 0700), 0);
  ASSERT_EQ(mkfifo("VELDRANO.Y.INI", 0600), 0);
  for (const char* dbSystem : {"X", "Y"}) {
    SCOPED_TRACE(dbSystem);
    int result = -1;
    std::string text;
    EXPECT_EQ(Run("s", dbSystem, &result, &text),
              "./VELDRANO." + std::string(dbSystem) + ".INI (working directory " +
                  std::filesystem::current_path().string() + "): not a regular file");
    EXPECT_EQ(result, 3);
  }
}

TEST_F(StatementFileTest, LongDbSystemIsUsedWhole) {
  for (const std::string& dbSystem : {std::string(24, 'D'), std::string(60, 'E') + " x"}) {
    SCOPED_TRACE(dbSystem);
    EXPECT_EQ(StatementFileName(dbSystem), "./VELDRANO." + dbSystem + ".INI");
    Write("VELDRANO." + dbSystem + ".INI", "[s]\nSQL001=x\n");
    int result = -1;
    std::string text;
    Run("s", dbSystem, &result, &text);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, " x ");
  }
}

}  // namespace
}  // namespace veldrano
