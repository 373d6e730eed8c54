#include "db/database_session.h"
#include "db/outcome_probe.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db_server_test.h"
#include "test_server.h"
#include "tool_process.h"

namespace veldrano {
namespace {

using test_support::LogEntry;
using test_support::LoggedCommands;
using test_support::LoggedQueries;

constexpr int kParseError = 1064;       // ER_PARSE_ERROR
constexpr int kNoSuchTable = 1146;      // ER_NO_SUCH_TABLE
constexpr int kAccessDenied = 1045;     // ER_ACCESS_DENIED_ERROR
constexpr int kUnknownDatabase = 1049;  // ER_BAD_DB_ERROR
constexpr int kNoLocalServer = 2002;    // CR_CONNECTION_ERROR

class DbTransactionTest : public DbServerTest {
 protected:
  // Connects `session` and sets row 3's status from 1 to 42 in a transaction left open.
  void ConnectAndChangeRow3(DatabaseSession* session) {
    ASSERT_EQ(Connect(session), DbResult::kOk);
    ASSERT_EQ(dbUpdate(session, Sql("UPDATE {t} SET status = 42 WHERE id = 3")),
              UpdateResult::kRowsChanged);
  }
};

TEST_F(DbTransactionTest, UpdateStatuses) {
  struct Case {
    const char* what;
    const char* sql;
    UpdateResult status;
    int errorNumber;
  };
  const Case cases[] = {
      {"one row changed", "UPDATE {t} SET status = 9 WHERE id = 1", UpdateResult::kRowsChanged, 0},
      {"many rows changed", "UPDATE {t} SET status = status + 1", UpdateResult::kRowsChanged, 0},
      {"condition finds no row", "UPDATE {t} SET status = 9 WHERE id = 999",
       UpdateResult::kNoRowChanged, 0},
      {"rows found, none changed", "UPDATE {t} SET status = 1 WHERE status = 1",
       UpdateResult::kNoRowChanged, 0},
      {"syntax error", "UPDATE {t} SET WHERE id = 1", UpdateResult::kFailed, kParseError},
      {"unknown table", "UPDATE no_such_table SET status = 1", UpdateResult::kFailed, kNoSuchTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);
    DatabaseSession session;
    ASSERT_EQ(Connect(&session), DbResult::kOk);
    EXPECT_EQ(dbUpdate(&session, Sql(c.sql)), c.status);
    EXPECT_EQ(session.problem.code, c.errorNumber);
    EXPECT_EQ(dbCommit(&session), DbResult::kOk);
    dbClose(&session);
  }
}

TEST_F(DbTransactionTest, CleanStatementClearsEarlierError) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  ASSERT_EQ(dbUpdate(&session, "UPDATE"), UpdateResult::kFailed);
  ASSERT_EQ(session.problem.code, kParseError);
  EXPECT_EQ(dbUpdate(&session, Sql("UPDATE {t} SET status = 2 WHERE id = 5")),
            UpdateResult::kNoRowChanged);
  EXPECT_EQ(session.problem.code, 0);
}

TEST_F(DbTransactionTest, DbQueryLeavesTheLibrarysErrorNumber) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  EXPECT_EQ(dbQuery(&session, "SELEC 1"), DbResult::kFailed);
  EXPECT_EQ(session.problem.code, kParseError);
  // Rows are read and released unexamined, so the connection is ready for the next statement.
  EXPECT_EQ(dbQuery(&session, Sql("SELECT id FROM {t}")), DbResult::kOk);
  EXPECT_EQ(session.problem.code, 0);
  EXPECT_EQ(dbQuery(&session, "SELECT 1"), DbResult::kOk);
}

TEST_F(DbTransactionTest, SendsSetStatementCommitInOrderWithExactLengths) {
  // The statement is the first part of a longer buffer: only its own bytes may
  // reach the server.
  std::string buffer = Sql("UPDATE {t} SET status = 7 WHERE id = 2;UPDATE {t} SET status = 8");
  std::string_view statement(buffer.data(), buffer.find(';'));
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  uint64_t thread = dbConnectionId(session);
  ASSERT_EQ(dbUpdate(&session, statement), UpdateResult::kRowsChanged);
  ASSERT_EQ(dbCommit(&session), DbResult::kOk);
  EXPECT_EQ(LoggedQueries(&admin_, thread),
            (std::vector<std::string>{"SET AUTOCOMMIT = 0", std::string(statement), "COMMIT"}));
  EXPECT_EQ(Cell("status", 2), "7");

  // Closing says goodbye to the server instead of dropping the connection.
  dbClose(&session);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_TRUE(test_support::WaitForLoggedCommand(&admin_, thread, "Quit"));
  std::vector<LogEntry> log = LoggedCommands(&admin_, thread);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().command, "Connect");
  EXPECT_EQ(log.back(), (LogEntry{"Quit", ""}));
}

TEST_F(DbTransactionTest, ChangeIsInvisibleToOthersUntilCommit) {
  DatabaseSession session;
  ASSERT_NO_FATAL_FAILURE(ConnectAndChangeRow3(&session));
  EXPECT_EQ(Cell("status", 3), "1");
  ASSERT_EQ(dbCommit(&session), DbResult::kOk);
  EXPECT_EQ(Cell("status", 3), "42");
}

TEST_F(DbTransactionTest, ChangeWithoutCommitIsDiscardedOnClose) {
  DatabaseSession session;
  ASSERT_NO_FATAL_FAILURE(ConnectAndChangeRow3(&session));
  dbClose(&session);
  EXPECT_EQ(Cell("status", 3), "1");
}

TEST_F(DbTransactionTest, CommitFailsWhenConnectionWasKilled) {
  DatabaseSession session;
  ASSERT_NO_FATAL_FAILURE(ConnectAndChangeRow3(&session));
  ASSERT_EQ(admin_.Execute("KILL " + std::to_string(dbConnectionId(session))), 0u);
  EXPECT_EQ(dbCommit(&session), DbResult::kFailed);
  EXPECT_NE(session.problem.code, 0);
  EXPECT_EQ(Cell("status", 3), "1");
}

// What db_connect_probe printed: "<status> <lastErrorNumber> <thread id>".
struct ProbeResult {
  int status = -999;
  uint32_t lastErrorNumber = 0;
  uint64_t threadId = 0;
};

// Runs db_connect_probe in a process of its own with MYSQL_UNIX_PORT set to
// `socket` (the library reads it once per process).
ProbeResult RunConnectProbe(const std::string& socket, const std::vector<std::string>& args) {
  const test_support::ToolRun run = test_support::RunTool(
      VELDRANO_CONNECT_PROBE, args, {.environment = {{"MYSQL_UNIX_PORT", socket}}});
  ProbeResult result;
  unsigned long long threadId = 0;
  if (std::sscanf(run.out.c_str(), "%d %u %llu", &result.status, &result.lastErrorNumber,
                  &threadId) == 3) {
    result.threadId = threadId;
  }
  return result;
}

TEST_F(DbTransactionTest, ConnectThroughLibraryDefaults) {
  const std::string socket = test_support::TestServerSocket();
  const std::string noServer = test_support::TestServerDir() + "/no-server.sock";
  struct Case {
    const char* what;
    std::string socket;
    std::vector<std::string> args;  // login, password, host, database
    int status;
  };
  const Case cases[] = {
      {"connected", socket, {"veldrano", "veldrano-test", "localhost", "DEVAZOVI"}, 0},
      {"empty host", socket, {"veldrano", "veldrano-test", "", "DEVAZOVI"}, 0},
      {"wrong password", socket, {"veldrano", "falsch", "localhost", "DEVAZOVI"}, kAccessDenied},
      // Only a user with rights beyond DEVAZOVI learns that a database is missing;
      // the test user is told 1044 (access denied to the database) instead.
      {"unknown database", socket, {"root", "", "localhost", "DEVAZOVI_FEHLT"}, kUnknownDatabase},
      {"no server on the socket",
       noServer,
       {"veldrano", "veldrano-test", "localhost", "DEVAZOVI"},
       kNoLocalServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeResult result = RunConnectProbe(c.socket, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.lastErrorNumber, static_cast<uint32_t>(c.status));
    if (c.status == 0) {
      ASSERT_NE(result.threadId, 0u);
      EXPECT_EQ(LoggedQueries(&admin_, result.threadId),
                std::vector<std::string>{"SET AUTOCOMMIT = 0"});
    } else if (result.threadId != 0) {
      // The server got as far as the login: it must have received no SQL.
      EXPECT_EQ(LoggedQueries(&admin_, result.threadId), std::vector<std::string>{});
      EXPECT_FALSE(LoggedCommands(&admin_, result.threadId).empty());
    }
  }
}

}  // namespace
}  // namespace veldrano
