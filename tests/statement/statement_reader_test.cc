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

struct Read {
  std::string key;
  std::size_t size;
  std::size_t count;
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << read.key << "/" << read.size << "->" << read.count;
}

// Serves keys from an in-memory statement file and records every read.
class CountingSource : public ProfileSource {
 public:
  explicit CountingSource(std::string bytes) : file_(std::move(bytes)) {}

  std::size_t GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue, char* buffer, std::size_t size) override {
    const std::size_t count = file_.GetString(section, key, defaultValue, buffer, size);
    reads.push_back({std::string(key), size, count});
    return count;
  }

  std::vector<Read> reads;

 private:
  ProfileFile file_;
};

const std::string k80(80, 'a');
const std::string k100(100, 'b');
const std::string k240(240, 'c');
const std::string k500(500, 'd');

struct ReaderCase {
  const char* name;
  std::string file;
  int result;
  std::string text;
  std::vector<Read> reads;
};

const std::vector<ReaderCase>& ReaderCases() {
  static const std::vector<ReaderCase> cases = {
      {"MissingSection", "[other]\nSQL001=x\n", 3, " ", {{"SQL001", 81, 0}}},
      {"MissingFirstKey", "[s]\nSQL002=x\n", 3, " ", {{"SQL001", 81, 0}}},
      {"EmptyFirstKey", "[s]\nSQL001=\nSQL002=x\n", 3, " ", {{"SQL001", 81, 0}}},
      {"OneLine",
       "[s]\nSQL001=UPDATE t SET a=1\n",
       0,
       " UPDATE t SET a=1 ",
       {{"SQL001", 81, 16}, {"SQL002", 81, 0}}},
      {"GapEndsStatement",
       "[s]\nSQL001=a\nSQL002=b\nSQL004=d\n",
       0,
       " a b ",
       {{"SQL001", 81, 1}, {"SQL002", 81, 1}, {"SQL003", 81, 0}}},
      {"Line80ReadTwice",
       "[s]\nSQL001=" + k80 + "\n",
       0,
       " " + k80 + " ",
       {{"SQL001", 81, 80}, {"SQL001", 241, 80}, {"SQL002", 241, 0}}},
      {"Line100",
       "[s]\nSQL001=" + k100 + "\n",
       0,
       " " + k100 + " ",
       {{"SQL001", 81, 80}, {"SQL001", 241, 100}, {"SQL002", 241, 0}}},
      {"Line240",
       "[s]\nSQL001=" + k240 + "\n",
       0,
       " " + k240 + " ",
       {{"SQL001", 81, 80}, {"SQL001", 241, 240}, {"SQL001", 721, 240}, {"SQL002", 721, 0}}},
      {"Line500",
       "[s]\nSQL001=" + k500 + "\n",
       0,
       " " + k500 + " ",
       {{"SQL001", 81, 80}, {"SQL001", 241, 240}, {"SQL001", 721, 500}, {"SQL002", 721, 0}}},
      {"GrowthIsKept",
       "[s]\nSQL001=" + k100 + "\nSQL002=" + k240 + "\nSQL003=" + k80 + "\n",
       0,
       " " + k100 + " " + k240 + " " + k80 + " ",
       {{"SQL001", 81, 80},
        {"SQL001", 241, 100},
        {"SQL002", 241, 240},
        {"SQL002", 721, 240},
        {"SQL003", 721, 80},
        {"SQL004", 721, 0}}},
      {"QuotedLineLosesQuotes",
       "[s]\nSQL001=UPDATE t SET a=\nSQL002='x'\nSQL003=\"b = 'y'\"\n",
       0,
       " UPDATE t SET a= x b = 'y' ",
       {{"SQL001", 81, 15}, {"SQL002", 81, 1}, {"SQL003", 81, 7}, {"SQL004", 81, 0}}},
      {"CrLfLines",
       "[s]\r\nSQL001=a\r\nSQL002=b\r\n",
       0,
       " a b ",
       {{"SQL001", 81, 1}, {"SQL002", 81, 1}, {"SQL003", 81, 0}}},
  };
  return cases;
}

void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

class ReaderTableTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTableTest, AssemblesStatement) {
  const ReaderCase& c = GetParam();
  CountingSource source(c.file);
  std::string text = "left over";
  EXPECT_EQ(GetIniValues("s", &source, false, nullptr, &text), c.result);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(source.reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTableTest, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetIniValues, StopsAfterKey999) {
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
  CountingSource source(file);
  std::string text;
  EXPECT_EQ(GetIniValues("s", &source, false, nullptr, &text), 0);
  EXPECT_EQ(text, expected + " ");
  ASSERT_EQ(source.reads.size(), 999u);
  EXPECT_EQ(source.reads.back().key, "SQL999");
}

TEST(AppendStatementLine, PutsOneBlankBeforeEveryLine) {
  std::string text;
  EXPECT_EQ(AppendStatementLine(&text, ""), 1);
  EXPECT_EQ(text, " ");
  EXPECT_EQ(AppendStatementLine(&text, "a b"), 1);
  text.shrink_to_fit();
  EXPECT_EQ(AppendStatementLine(&text, ""), 1);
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

  // Runs GetIniValues in debug mode; returns what it wrote to the console.
  static std::string Run(const std::string& section, const std::string& dbSystem, int* result,
                         std::string* text) {
    std::FILE* console = std::tmpfile();
    *result = GetIniValues(section, dbSystem, true, console, text);
    std::rewind(console);
    std::string written;
    for (int c; (c = std::fgetc(console)) != EOF;) {
      written.push_back(static_cast<char>(c));
    }
    std::fclose(console);
    return written;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

TEST_F(StatementFileTest, ReadsFileNamedAfterDbSystem) {
  Write("VELDRANO.MYSQL.INI", "[GETTERM]\r\nSQL001=UPDATE t\r\nSQL002=SET a=1\r\n");
  int result = -1;
  std::string text;
  EXPECT_EQ(Run("GETTERM", "MYSQL", &result, &text),
            "\nStr GetIniValues\n  >>>>> SQL-Statement <<<<<\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text, " UPDATE t SET a=1 ");
}

TEST_F(StatementFileTest, MissingFileGivesThreeAndOnlyTheFirstTraceLine) {
  Write("VELDRANO.MySQL.INI", "[s]\nSQL001=x\n");  // the name's case must match exactly
  int result = -1;
  std::string text;
  EXPECT_EQ(Run("s", "MYSQL", &result, &text), "\nStr GetIniValues\n");
  EXPECT_EQ(result, 3);
  EXPECT_EQ(text, " ");
}

TEST_F(StatementFileTest, DirectoryInPlaceOfFileGivesThree) {
  ASSERT_EQ(mkdir("VELDRANO.X.INI", 0700), 0);
  int result = -1;
  std::string text;
  Run("s", "X", &result, &text);
  EXPECT_EQ(result, 3);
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
