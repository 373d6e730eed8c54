// GoogleTest fixture for db tests against the test server: an administrator
// connection for checks, and a fresh copy of the template table named after
// the running test, so that tests running in parallel never share rows.
#ifndef VELDRANO_TESTS_DB_SERVER_TEST_H_
#define VELDRANO_TESTS_DB_SERVER_TEST_H_

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "db/database_session.h"
#include "test_server.h"

namespace veldrano {

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(test_support::TestServerSocket().empty())
        << "MYSQL_UNIX_PORT is not set: run the test through ctest (fixture db_server)";
    ASSERT_EQ(admin_.ConnectAdmin(), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    table_ = "t";
    for (char c : std::string(info->test_suite_name()) + "_" + info->name()) {
      table_ += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    table_ = table_.substr(0, 64);
    ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);
  }

  // Connects `session` the way the tool does: host "localhost", port and
  // socket from the client library's defaults.
  DbResult Connect(DatabaseSession* session) {
    return dbConnect(session, test_support::kTestUser, test_support::kTestPassword, "localhost",
                     test_support::kTestDatabase);
  }

  // `pattern` with every "{t}" replaced by this test's table.
  std::string Sql(std::string_view pattern) const {
    std::string sql(pattern);
    for (size_t at = sql.find("{t}"); at != std::string::npos; at = sql.find("{t}", at)) {
      sql.replace(at, 3, table_);
    }
    return sql;
  }

  // Column `column` of row `id` of this test's table, read by the administrator.
  std::optional<std::string> Cell(std::string_view column, int id) {
    return admin_.Value(Sql("SELECT " + std::string(column) + " FROM {t} WHERE id = ") +
                        std::to_string(id));
  }

  test_support::TestClient admin_;
  std::string table_;
};

}  // namespace veldrano

#endif  // VELDRANO_TESTS_DB_SERVER_TEST_H_
