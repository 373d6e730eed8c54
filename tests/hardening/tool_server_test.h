// GoogleTest fixture for runs of the tool against the shared test server: an administrator
// connection for checks, a fresh copy of the template table named after the running test, and a
// scratch directory that holds the run's files and is its working directory.
#ifndef VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_
#define VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "hex_text.h"
#include "test_server.h"
#include "tool_runner.h"

namespace veldrano::hardening {

class ToolServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(test_support::TestServerSocket().empty())
        << "MYSQL_UNIX_PORT is not set: run the test through ctest (fixture db_server)";
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_EQ(admin_.ConnectAdmin(), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    table_ = "h";
    for (char c : std::string(info->test_suite_name()) + "_" + info->name())
      table_ += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    table_ = table_.substr(0, 64);
    ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);
  }

  // `pattern` with every "{t}" replaced by this test's table.
  std::string Sql(std::string_view pattern) const {
    std::string sql(pattern);
    for (size_t at = sql.find("{t}"); at != std::string::npos; at = sql.find("{t}", at))
      sql.replace(at, 3, table_);
    return sql;
  }

  // Writes the settings file (the test user) and the statement file `statementFile` ({t}
  // replaced) into the scratch directory; returns the settings file's path.
  std::string WriteFiles(std::string_view statementFile) {
    return WriteRunFiles(dir_, test_support::kTestUser, test_support::kTestPassword,
                         Sql(statementFile));
  }

  // The whole table, one "id|name|status|hex(note)" line per row.
  std::string Rows() {
    std::string rows;
    for (const std::string& row :
         admin_.Column(Sql("SELECT CONCAT_WS('|', id, name, status, IFNULL(HEX(note), 'NULL')) "
                           "FROM {t} ORDER BY id")))
      rows += row + "\n";
    return rows;
  }

  // The template's rows with row `id` given `status` (and `noteHex` unless empty).
  static std::string TemplateRowsWith(int id, int status, std::string_view noteHex = {}) {
    std::vector<std::string> rows = {"1|Anna|0|NULL", "2|Bruno|0|5465726D696E206F6666656E",
                                     "3|Clara|1|NULL", "4|Dario|1|4F27427269656E", "5|Emil|2|NULL"};
    std::string text;
    for (int i = 1; i <= 5; ++i) {
      std::string row = rows[i - 1];
      if (i == id) {
        const size_t first = row.find('|', row.find('|') + 1);
        const size_t second = row.find('|', first + 1);
        row = row.substr(0, first + 1) + std::to_string(status) +
              (noteHex.empty() ? row.substr(second) : "|" + std::string(noteHex));
      }
      text += row + "\n";
    }
    return text;
  }

  static std::string TemplateRows() { return TemplateRowsWith(0, 0); }

  test_support::TestClient admin_;
  std::string table_;
  ScratchDir dir_;
};

using test_support::Hex;

}  // namespace veldrano::hardening

#endif  // VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_
