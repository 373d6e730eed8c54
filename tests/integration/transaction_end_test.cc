// Whole runs of the veldrano executable that show how a run ends its transaction, checked from
// both sides: what the caller sees (exit code and output) and what the server holds and logged
// afterwards.
//
//   - An answer lost on the way (a proxy between tool and server cuts the connection): after the
//     COMMIT the change is in, and the caller is told that it must check (exit 5); after the
//     statement nothing is in, since the server rolls back the transaction of a connection that
//     went away.
//   - A CALL whose procedure returns result sets commits; one whose procedure fails after it
//     changed rows is rolled back, whether or not it returned result sets first. So is every
//     other failed statement, such as a compound block or EXECUTE IMMEDIATE of a CALL.
//   - A deadlock in which the server rolls back the tool's transaction: the statement runs again
//     (by default) and commits, or with `retries = 0` the run fails with 1213.
//   - A lock wait timeout (1205) is not run again.
//   - With outcome markers, a COMMIT whose answer was lost is settled: the run ends with 58 or 4
//     as the database holds it, also when the COMMIT arrives after the client was cut off and
//     when the connection falls silent; markers that cannot be written fail the run; a marker
//     costs the run one statement and nothing more, unless `outcome-purge = on` lets a run
//     delete old ones now and then; `veldrano-admin purge-outcomes` deletes them in batches.
//
// All runs go over TCP without TLS (the proxy reads plain packets) to the tls_server fixture's
// server as the account 'veldrano'@'127.0.0.1'. Each test works on a table copy of its own and
// marks its statement with a comment, so the server's general log and process list show exactly
// that run's connection, and tests may run in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cutting_proxy.h"
#include "expand.h"
#include "run_files.h"
#include "scratch_dir.h"
#include "test_names.h"
#include "test_server.h"
#include "tls_server.h"
#include "tls_server_table.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::CuttingProxy;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::TestClient;
using test_support::TlsServer;
using test_support::ToolRun;

constexpr int kCommitted = 58;
constexpr int kStatementFailed = 4;
constexpr int kCommitUnknown = 5;

// The status column of the table copy, in the order of id, as Statuses() shows it.
constexpr char kTemplateStatuses[] = "0 0 1 1 2";

// What the tool sends before its statement, as the server logs it.
constexpr char kAutocommitOff[] = "SET AUTOCOMMIT = 0";

// Polls `condition` every 10 ms until it holds or `timeout` has passed; says whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A scratch directory for the run's files and the test's table copy {t} on the tls_server
// fixture's server. Texts given to Sql() and to the runs may hold "{t}" (the table), "{p}" (a
// procedure of the test's own), "{f}" (a second table of its own), "{o}" (a table for outcome
// markers) and "{marker}".
class TransactionEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_NO_FATAL_FAILURE(test_support::SetUpTlsServerTable(name_, &server_, &admin_));
  }

  void TearDown() override {
    admin_.Execute(Sql("DROP PROCEDURE IF EXISTS {p}"));
    admin_.Execute(Sql("DROP TABLE IF EXISTS {t}, {f}, {o}"));
  }

  // The table for outcome markers, {o}, as the README defines it.
  void CreateMarkerTable() {
    ASSERT_EQ(admin_.Execute(Sql("CREATE TABLE {o} (run_id CHAR(32) CHARACTER SET ascii NOT NULL "
                                 "PRIMARY KEY, created TIMESTAMP NOT NULL DEFAULT "
                                 "CURRENT_TIMESTAMP, KEY (created)) ENGINE = InnoDB")),
              0u);
  }

  int MarkerRows() {
    return std::stoi(admin_.Value(Sql("SELECT COUNT(*) FROM {o}")).value_or("-1"));
  }

  std::string Sql(const std::string& pattern) const {
    return Expand(pattern, {{"t", "DEVAZOVI." + name_},
                            {"p", "DEVAZOVI." + name_ + "_p"},
                            {"f", "DEVAZOVI." + name_ + "_f"},
                            {"o", "DEVAZOVI." + name_ + "_o"},
                            {"marker", "/* " + name_ + " */"}});
  }

  // Runs `veldrano S KD.INI x` (and `/D` when `debug`) with `statement` as the section's one
  // line, over TCP to `port` without TLS, with `toolOptions` as lines of the [veldrano] group.
  ToolRun RunVeldrano(const std::string& statement, unsigned port,
                      const std::string& toolOptions = "", bool debug = false) {
    const std::string settings = test_support::WriteRunFiles(
        dir_, {.host = test_support::kTcpHost,
               .login = test_support::kTestUser,
               .password = test_support::kTestPassword,
               .statementFile = "[S]\nSQL001=" + Sql(statement) + "\n"});
    std::vector<std::string> args = {"S", settings, "x"};
    if (debug) {
      args.push_back("/D");
    }
    return RunTool(VELDRANO_EXECUTABLE, args, RunOptions(port, toolOptions));
  }

  // Runs `veldrano-admin purge-outcomes KD.INI` as RunVeldrano runs the tool, with `password` in
  // the settings file.
  ToolRun RunPurge(const std::string& toolOptions,
                   const std::string& password = test_support::kTestPassword) {
    const std::string settings = test_support::WriteRunFiles(
        dir_,
        {.host = test_support::kTcpHost, .login = test_support::kTestUser, .password = password});
    return RunTool(VELDRANO_ADMIN_EXECUTABLE, {"purge-outcomes", settings},
                   RunOptions(server_.port, toolOptions));
  }

  // The working directory and the one option file of a run over TCP to `port` without TLS, with
  // `toolOptions` as lines of the [veldrano] group.
  test_support::ToolOptions RunOptions(unsigned port, const std::string& toolOptions) {
    const std::string optionFile =
        dir_.Write("my.cnf", "[client]\nport=" + std::to_string(port) + "\nssl = 0\n[veldrano]\n" +
                                 Sql(toolOptions));
    return {.workingDir = dir_.path(),
            .environment = test_support::OnlyOptionFile(dir_.path(), optionFile)};
  }

  ToolRun RunVeldranoDirect(const std::string& statement, const std::string& toolOptions = "",
                            bool debug = false) {
    return RunVeldrano(statement, server_.port, toolOptions, debug);
  }

  // The status column of the table copy in the order of id, e.g. "0 0 1 1 2".
  std::string Statuses() {
    return admin_.Value(Sql("SELECT GROUP_CONCAT(status ORDER BY id SEPARATOR ' ') FROM {t}"))
        .value_or("(none)");
  }

  // The connection that sent the marked statement, found in the general log; 0 if none did.
  uint64_t ToolThread() { return test_support::FindLoggedThread(&admin_, Sql("{marker}")); }

  // The SQL texts that connection `thread` sent, in order, with the statement `statement`
  // (expanded) shown as "{statement}" and the outcome marker's INSERT into {o} as "{insert}",
  // and so comparable with an expected list.
  std::vector<std::string> QueriesOf(uint64_t thread, const std::string& statement) {
    std::vector<std::string> queries = test_support::LoggedQueries(&admin_, thread);
    std::replace(queries.begin(), queries.end(), Sql(statement), std::string("{statement}"));
    const std::regex markerInsert("INSERT INTO `DEVAZOVI`\\.`" + name_ +
                                  "_o` \\(run_id\\) VALUES \\('[0-9a-f]{32}'\\)");
    for (std::string& query : queries) {
      if (std::regex_match(query, markerInsert)) {
        query = "{insert}";
      }
    }
    return queries;
  }

  // True while connection `thread` is in the server's process list.
  bool ServerHolds(uint64_t thread) {
    return admin_.Value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                        std::to_string(thread)) != "0";
  }

  // True while the marked statement is running.
  bool ToolRunning() {
    return admin_.Value(Sql("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                            "WHERE ID <> CONNECTION_ID() AND INSTR(INFO, '{marker}') > 0")) == "1";
  }

  // True while some transaction holds a lock on row `id`. Asked with a locking read that skips
  // locked rows (and, the administrator's connection committing automatically, holds no lock
  // afterwards). information_schema.INNODB_TRX would say it more directly, but the server
  // refreshes that table only after 100 ms without readers, so polling, also by tests running in
  // parallel, can keep it stale.
  bool RowLocked(int id) {
    return admin_.Value(Sql("SELECT COUNT(*) FROM {t} WHERE id = " + std::to_string(id) +
                            " FOR UPDATE SKIP LOCKED")) == "0";
  }

  const std::string name_ = test_support::UniqueName("vt");
  ScratchDir dir_;
  TlsServer server_;
  TestClient admin_;
};

// The proxy between tool and server cuts the connection after the server has answered the
// COMMIT, or the statement. Without a cut the proxy changes nothing, so the outcomes of the cuts
// are theirs alone.
struct CutCase {
  const char* name;
  CuttingProxy::Cut cut;
  const char* cutText;  // "{marker}": the statement's marker
  int exitCode;
  const char* out;
  const char* statuses;                // afterwards, as Statuses() shows them
  std::vector<std::string> serverGot;  // the run's queries as the server logged them
  const char* err = "";                // standard error: a failed run's reason line
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kCutStatement[] = "UPDATE {t} SET status = 42 WHERE id = 3 {marker}";

const CutCase kCutCases[] = {
    {"NothingCut",
     CuttingProxy::Cut::kNever,
     "",
     kCommitted,
     "",
     "0 0 42 1 2",
     {kAutocommitOff, "{statement}", "COMMIT"}},
    // The change is in, but the tool cannot know: it must not say that it failed (4), nor that
    // it committed (58).
    {"AnswerToCommitLost",
     CuttingProxy::Cut::kQueryIs,
     "COMMIT",
     kCommitUnknown,
     "dbCommit_Status: 2013\n",
     "0 0 42 1 2",
     {kAutocommitOff, "{statement}", "COMMIT"},
     "veldrano: COMMIT was sent but its answer was lost (Lost connection to server during query): "
     "outcome unknown; check the database before running the statement again\n"},
    // No COMMIT can follow; the server rolls the open transaction back when the connection ends.
    {"AnswerToStatementLost",
     CuttingProxy::Cut::kQueryContains,
     "{marker}",
     kStatementFailed,
     "dbUpdate_Status: 2013\n",
     kTemplateStatuses,
     {kAutocommitOff, "{statement}"},
     "veldrano: the statement failed: Lost connection to server during query\n"},
};

class CutTest : public TransactionEndTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, Run) {
  const CutCase& c = GetParam();
  CuttingProxy proxy(static_cast<uint16_t>(server_.port), c.cut, Sql(c.cutText));
  ASSERT_TRUE(proxy.Start());

  const ToolRun run = RunVeldrano(kCutStatement, proxy.port());
  proxy.Stop();

  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(proxy.connections(), 1);
  EXPECT_EQ(proxy.cuts(), c.cut == CuttingProxy::Cut::kNever ? 0 : 1);

  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  // The server has ended the connection, and with it the transaction, once the row is free.
  ASSERT_TRUE(WaitFor([&] { return !ServerHolds(thread) && !RowLocked(3); }))
      << "the server kept the run's connection " << thread << " or its lock";
  EXPECT_EQ(Statuses(), c.statuses);
  EXPECT_EQ(QueriesOf(thread, kCutStatement), c.serverGot);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutTest, ::testing::ValuesIn(kCutCases),
                         test_support::CaseName<CutCase>);

// The COMMIT's answer lost in three ways, each run with outcome markers in {o} and without:
//   - dropped after the server committed;
//   - the COMMIT held back, the client cut off, and the COMMIT sent on two seconds later: with
//     markers, the run ends the old connection before it reads, so the late COMMIT finds no
//     transaction; without, the late COMMIT commits after the run ended;
//   - the connection falls silent after the COMMIT reached the server; `read-timeout` notices.
// With markers the exit code says what the database holds; without, the caller must check (5).
struct LostCommitCase {
  const char* name;
  CuttingProxy::Action action;
  bool markers;
  int exitCode;
  const char* out;
  const char* statuses;  // once the proxy has ended and the server let go of the connection
  int markerRows;
  std::vector<std::string> serverGot;  // on the run's first connection
};

void PrintTo(const LostCommitCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kChanged[] = "0 0 42 1 2";
constexpr char kMarkerOptions[] = "outcome-table = {o}\noutcome-deadline = 10\nread-timeout = 2\n";

const LostCommitCase kLostCommitCases[] = {
    {"AnswerDropped",
     CuttingProxy::Action::kDropAnswer,
     true,
     kCommitted,
     "",
     kChanged,
     1,
     {kAutocommitOff, "{insert}", "{statement}", "COMMIT"}},
    {"AnswerDroppedWithoutMarkers",
     CuttingProxy::Action::kDropAnswer,
     false,
     kCommitUnknown,
     "dbCommit_Status: 2013\n",
     kChanged,
     0,
     {kAutocommitOff, "{statement}", "COMMIT"}},
    {"CommitArrivesAfterTheCut",
     CuttingProxy::Action::kForwardLate,
     true,
     kStatementFailed,
     "dbCommit_Status: 2013\n",
     kTemplateStatuses,
     0,
     {kAutocommitOff, "{insert}", "{statement}"}},
    {"CommitArrivesAfterTheCutWithoutMarkers",
     CuttingProxy::Action::kForwardLate,
     false,
     kCommitUnknown,
     "dbCommit_Status: 2013\n",
     kChanged,
     0,
     {kAutocommitOff, "{statement}", "COMMIT"}},
    {"FallsSilent",
     CuttingProxy::Action::kFallSilent,
     true,
     kCommitted,
     "",
     kChanged,
     1,
     {kAutocommitOff, "{insert}", "{statement}", "COMMIT"}},
    {"FallsSilentWithoutMarkers",
     CuttingProxy::Action::kFallSilent,
     false,
     kCommitUnknown,
     "dbCommit_Status: 2013\n",
     kChanged,
     0,
     {kAutocommitOff, "{statement}", "COMMIT"}},
};

class LostCommitTest : public TransactionEndTest,
                       public ::testing::WithParamInterface<LostCommitCase> {};

TEST_P(LostCommitTest, Run) {
  const LostCommitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(CreateMarkerTable());
  CuttingProxy proxy(static_cast<uint16_t>(server_.port), CuttingProxy::Cut::kQueryIs, "COMMIT",
                     c.action);
  ASSERT_TRUE(proxy.Start());

  const auto started = std::chrono::steady_clock::now();
  const ToolRun run =
      RunVeldrano(kCutStatement, proxy.port(), c.markers ? kMarkerOptions : "read-timeout = 2\n");
  const auto took = std::chrono::steady_clock::now() - started;
  // A late COMMIT is on its way until the proxy has sent it.
  std::this_thread::sleep_for(std::chrono::milliseconds(CuttingProxy::kForwardLateMs + 200));
  proxy.Stop();

  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  // Unsettled, the reason says that the outcome is unknown; settled as not committed, that the
  // COMMIT failed; settled as committed, nothing.
  const std::map<int, std::string> reasons = {
      {kCommitted, ""},
      {kCommitUnknown,
       "veldrano: COMMIT was sent but its answer was lost (Lost connection to server during "
       "query): outcome unknown; check the database before running the statement again\n"},
      {kStatementFailed,
       "veldrano: COMMIT failed: Lost connection to server during query (settled: not "
       "committed)\n"}};
  EXPECT_EQ(run.err, reasons.at(c.exitCode));
  EXPECT_EQ(proxy.cuts(), 1);
  // The read timeout, then the settlement well within its deadline.
  EXPECT_LT(took, std::chrono::seconds(2 + 10));

  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  ASSERT_TRUE(WaitFor([&] { return !ServerHolds(thread) && !RowLocked(3); }))
      << "the server kept the run's connection " << thread << " or its lock";
  EXPECT_EQ(Statuses(), c.statuses);
  EXPECT_EQ(MarkerRows(), c.markerRows);
  EXPECT_EQ(QueriesOf(thread, kCutStatement), c.serverGot);
}

INSTANTIATE_TEST_SUITE_P(Cases, LostCommitTest, ::testing::ValuesIn(kLostCommitCases),
                         test_support::CaseName<LostCommitCase>);

// A marker that cannot be written (here: no such table) fails the run before its statement is
// sent, and the transaction is rolled back.
TEST_F(TransactionEndTest, MarkerThatCannotBeWrittenFailsTheRun) {
  const ToolRun run = RunVeldranoDirect(kCutStatement, "outcome-table = {o}\n");
  EXPECT_EQ(run.exitCode, kStatementFailed);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1146\n");
  EXPECT_EQ(run.err, Sql("veldrano: cannot write the outcome marker into `DEVAZOVI`.`" + name_ +
                         "_o`: Table '{o}' doesn't exist\n"));
  EXPECT_EQ(Statuses(), kTemplateStatuses);
  EXPECT_EQ(ToolThread(), 0u) << "the statement was sent";
}

// With `outcome-purge = on`, about one run in a hundred deletes the markers older than the
// retention (7 days by default), and only those.
TEST_F(TransactionEndTest, OldMarkersAreDeletedNowAndThenWhenRunsMayPurge) {
  ASSERT_NO_FATAL_FAILURE(CreateMarkerTable());
  ASSERT_EQ(admin_.Execute(Sql("INSERT INTO {o} VALUES "
                               "('old1', NOW() - INTERVAL 8 DAY), "
                               "('old2', NOW() - INTERVAL 30 DAY), "
                               "('kept', NOW() - INTERVAL 6 DAY)")),
            0u);
  int runs = 0;
  // The chance that 1500 runs delete nothing is below one in a million.
  while (runs < 1500 &&
         admin_.Value(Sql("SELECT COUNT(*) FROM {o} WHERE run_id LIKE 'old%'")) != "0") {
    const ToolRun run = RunVeldranoDirect("UPDATE {t} SET status = status + 1 WHERE id = 1",
                                          "outcome-table = {o}\noutcome-purge = on\n");
    ASSERT_EQ(run.exitCode, kCommitted) << run.out << run.err;
    ++runs;
  }
  EXPECT_EQ(admin_.Value(Sql("SELECT COUNT(*) FROM {o} WHERE run_id LIKE 'old%'")), "0");
  EXPECT_EQ(admin_.Value(Sql("SELECT COUNT(*) FROM {o} WHERE run_id = 'kept'")), "1");
  EXPECT_EQ(MarkerRows(), runs + 1);
  EXPECT_EQ(admin_.Value(Sql("SELECT status FROM {t} WHERE id = 1")), std::to_string(runs));
}

// What a marker costs, counted in the server's general log: a run with `outcome-table` sends
// exactly one command more than one without (its INSERT), and by default (`outcome-purge` off)
// never a DELETE, however many runs there are and however old the markers in the table. With
// purging on, about one run in a hundred would delete: 300 runs without one leave that to
// chance with a probability below 5 %.
TEST_F(TransactionEndTest, MarkerCostsOneStatementAndRunsDoNotPurgeByDefault) {
  constexpr int kMarkedRuns = 300;
  constexpr char kStatement[] = "UPDATE {t} SET status = status + 1 WHERE id = 1 {marker}";
  ASSERT_NO_FATAL_FAILURE(CreateMarkerTable());
  ASSERT_EQ(admin_.Execute(Sql("INSERT INTO {o} VALUES ('old', NOW() - INTERVAL 30 DAY)")), 0u);
  const ToolRun plain = RunVeldranoDirect(kStatement);
  ASSERT_EQ(plain.exitCode, kCommitted) << plain.out << plain.err;
  const uint64_t plainThread = ToolThread();
  for (int i = 0; i < kMarkedRuns; ++i) {
    const ToolRun run = RunVeldranoDirect(kStatement, "outcome-table = {o}\n");
    ASSERT_EQ(run.exitCode, kCommitted) << run.out << run.err;
  }

  // Per connection that sent the statement: its commands (the handshake's Connect among them;
  // the Quit, which gets no answer and may be logged after the run ended, not), and DELETEs.
  const std::vector<std::string> rows = admin_.Column(Sql(
      "SELECT CONCAT(thread_id, ' ', COUNT(*), ' ', SUM(argument LIKE 'DELETE%')) "
      "FROM mysql.general_log WHERE command_type <> 'Quit' AND thread_id IN (SELECT thread_id "
      "FROM mysql.general_log WHERE command_type = 'Query' AND thread_id <> CONNECTION_ID() AND "
      "INSTR(argument, '{marker}') > 0) GROUP BY thread_id"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kMarkedRuns + 1));
  std::map<std::string, int> shapes;  // "commands deletes" -> connections
  std::string plainShape;
  for (const std::string& row : rows) {
    const size_t space = row.find(' ');
    const std::string shape = row.substr(space + 1);
    if (row.substr(0, space) == std::to_string(plainThread)) {
      plainShape = shape;
    } else {
      ++shapes[shape];
    }
  }
  ASSERT_EQ(plainShape, "4 0");  // Connect, SET AUTOCOMMIT = 0, the statement, COMMIT
  EXPECT_EQ(shapes, (std::map<std::string, int>{{"5 0", kMarkedRuns}}));
  EXPECT_EQ(QueriesOf(ToolThread(), kStatement),
            (std::vector<std::string>{kAutocommitOff, "{insert}", "{statement}", "COMMIT"}));
  EXPECT_EQ(admin_.Value(Sql("SELECT COUNT(*) FROM {o} WHERE run_id = 'old'")), "1");
  EXPECT_EQ(MarkerRows(), kMarkedRuns + 1);
}

// veldrano-admin purge-outcomes deletes every marker older than the retention, in batches of
// 10,000 rows each committed on its own, and says how many.
TEST_F(TransactionEndTest, PurgeOutcomesDeletesOldMarkersInBatches) {
  ASSERT_NO_FATAL_FAILURE(CreateMarkerTable());
  ASSERT_EQ(admin_.Execute(Sql("INSERT INTO {o} SELECT CONCAT('old', seq), NOW() - INTERVAL "
                               "(8 + seq % 100) DAY FROM seq_1_to_25000")),
            0u);
  ASSERT_EQ(admin_.Execute(Sql("INSERT INTO {o} VALUES ('kept', NOW() - INTERVAL 6 DAY), "
                               "('new', NOW())")),
            0u);
  const ToolRun run = RunPurge("outcome-table = {o}\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Sql("deleted 25000 outcome marker(s) older than 7 day(s) from `DEVAZOVI`.`" +
                         name_ + "_o`\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(admin_.Value(Sql("SELECT GROUP_CONCAT(run_id ORDER BY run_id) FROM {o}")), "kept,new");

  const std::string batch = "DELETE FROM `DEVAZOVI`.`" + name_ +
                            "_o` WHERE created < NOW() - INTERVAL 7 DAY ORDER BY created "
                            "LIMIT 10000";
  const uint64_t thread = test_support::FindLoggedThread(&admin_, batch);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(test_support::LoggedQueries(&admin_, thread),
            (std::vector<std::string>{kAutocommitOff, batch, "COMMIT", batch, "COMMIT", batch,
                                      "COMMIT"}));

  // `outcome-retention` sets the age; nothing left to delete is no failure.
  const ToolRun again = RunPurge("outcome-table = {o}\noutcome-retention = 5\n");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, Sql("deleted 1 outcome marker(s) older than 5 day(s) from `DEVAZOVI`.`" +
                           name_ + "_o`\n"));
  EXPECT_EQ(admin_.Value(Sql("SELECT GROUP_CONCAT(run_id) FROM {o}")), "new");
}

// purge-outcomes fails with exit 1 and the reason when there is nothing it can delete from.
TEST_F(TransactionEndTest, PurgeOutcomesFailures) {
  struct Case {
    const char* name;
    const char* toolOptions;
    const char* password;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"no outcome-table", "", test_support::kTestPassword, "",
       "veldrano-admin: purge-outcomes: no outcome-table is set in the option files\n"},
      {"no such table", "outcome-table = {o}\n", test_support::kTestPassword,
       Sql("deleted 0 outcome marker(s) older than 7 day(s) from `DEVAZOVI`.`" + name_ + "_o`\n"),
       Sql("veldrano-admin: purge-outcomes: deleting from `DEVAZOVI`.`" + name_ +
           "_o` failed: 1146 (Table '{o}' doesn't exist)\n")},
      {"refused login", "outcome-table = {o}\n", "wrong", "",
       "veldrano-admin: purge-outcomes: cannot connect: dbConnect_Status: 1045 (Access denied "
       "for user 'veldrano'@'127.0.0.1' (using password: YES))\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunPurge(c.toolOptions, c.password);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Without automatic commit off the statement would commit by itself, and a failed COMMIT could
// no longer mean that nothing is in the database: a connection whose SET AUTOCOMMIT = 0 got no
// answer is not used, and the run ends as a failed connection.
TEST_F(TransactionEndTest, NoAnswerToAutocommitOffEndsAsAFailedConnection) {
  CuttingProxy proxy(static_cast<uint16_t>(server_.port), CuttingProxy::Cut::kQueryIs,
                     kAutocommitOff);
  ASSERT_TRUE(proxy.Start());
  const ToolRun run = RunVeldrano(kCutStatement, proxy.port());
  proxy.Stop();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "dbConnect_Status: 2013\n");
  EXPECT_EQ(proxy.cuts(), 1);
  EXPECT_EQ(ToolThread(), 0u) << "the statement reached the server";
  EXPECT_EQ(Statuses(), kTemplateStatuses);
}

// A CALL of the procedure {p} with `body`: committed when the procedure ends cleanly; rolled
// back when it fails, since its statements that finished before the error keep their changes in
// the open transaction and a COMMIT would make them permanent.
struct CallCase {
  const char* name;
  const char* body;  // between BEGIN and END
  int exitCode;
  const char* out;
  const char* statuses;
  const char* ending;  // what the tool sent after the CALL
  const char* err = "";
};

void PrintTo(const CallCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kCallStatement[] = "CALL {p}() {marker}";

const CallCase kCallCases[] = {
    {"UpdateThenResultSet",
     "UPDATE {t} SET status = 7 WHERE id = 2; SELECT status FROM {t} WHERE id = 2;", kCommitted, "",
     "0 7 1 1 2", "COMMIT"},
    {"UpdateThenTwoResultSets",
     "UPDATE {t} SET status = 7 WHERE id = 2; SELECT status FROM {t} WHERE id = 2; "
     "SELECT id, name FROM {t} ORDER BY id;",
     kCommitted, "", "0 7 1 1 2", "COMMIT"},
    {"ErrorAfterResultSet",
     "UPDATE {t} SET status = 7 WHERE id = 2; SELECT status FROM {t} WHERE id = 2; "
     "SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 4711, MESSAGE_TEXT = 'refused';",
     kStatementFailed, "dbUpdate_Status: 4711\n", kTemplateStatuses, "ROLLBACK",
     "veldrano: the statement failed: refused\n"},
    // The error is the CALL's first result, yet the procedure's UPDATE has finished: only a
    // ROLLBACK keeps exit 4's promise that nothing is in the database.
    {"ErrorBeforeAnyResultSet",
     "UPDATE {t} SET status = 7 WHERE id = 2; "
     "SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 4711, MESSAGE_TEXT = 'refused';",
     kStatementFailed, "dbUpdate_Status: 4711\n", kTemplateStatuses, "ROLLBACK",
     "veldrano: the statement failed: refused\n"},
};

class CallTest : public TransactionEndTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallTest, Run) {
  const CallCase& c = GetParam();
  ASSERT_EQ(admin_.Execute(Sql("CREATE PROCEDURE {p}() BEGIN " + std::string(c.body) + " END")),
            0u);

  const ToolRun run = RunVeldranoDirect(kCallStatement);

  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(Statuses(), c.statuses);
  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  EXPECT_EQ(QueriesOf(thread, kCallStatement),
            (std::vector<std::string>{kAutocommitOff, "{statement}", c.ending}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CallTest, ::testing::ValuesIn(kCallCases),
                         test_support::CaseName<CallCase>);

// A statement that fails after some of its own work finished leaves that work in the open
// transaction, whatever kind of statement it is: every failed statement is ended with ROLLBACK, so
// exit 4 keeps its promise that nothing is in the database.
struct PartlyDoneCase {
  const char* name;
  const char* procedureBody;  // between BEGIN and END of {p}; nullptr: no procedure
  const char* statement;
  const char* out;
  const char* reason;  // the server's message, masked, in the reason line
};

void PrintTo(const PartlyDoneCase& c, std::ostream* os) {
  *os << c.name;
}

const PartlyDoneCase kPartlyDoneCases[] = {
    {"CompoundBlockWithDuplicate", nullptr,
     "BEGIN NOT ATOMIC INSERT INTO {t} VALUES (10, 'Zoe', 8, NULL); "
     "INSERT INTO {t} VALUES (1, 'Anna', 8, NULL); END {marker}",
     "dbUpdate_Status: 1062\n", "Duplicate entry '\xE2\x80\xA6' for key '\xE2\x80\xA6'"},
    {"CallBehindExecuteImmediate",
     "UPDATE {t} SET status = 7 WHERE id = 2; "
     "SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 4711, MESSAGE_TEXT = 'refused';",
     "EXECUTE IMMEDIATE 'CALL {p}()' {marker}", "dbUpdate_Status: 4711\n", "refused"},
};

class PartlyDoneTest : public TransactionEndTest,
                       public ::testing::WithParamInterface<PartlyDoneCase> {};

TEST_P(PartlyDoneTest, RolledBack) {
  const PartlyDoneCase& c = GetParam();
  if (c.procedureBody != nullptr) {
    ASSERT_EQ(admin_.Execute(
                  Sql("CREATE PROCEDURE {p}() BEGIN " + std::string(c.procedureBody) + " END")),
              0u);
  }

  const ToolRun run = RunVeldranoDirect(c.statement);

  EXPECT_EQ(run.exitCode, kStatementFailed);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, std::string("veldrano: the statement failed: ") + c.reason + "\n");
  EXPECT_EQ(Statuses(), kTemplateStatuses);
  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  EXPECT_EQ(QueriesOf(thread, c.statement),
            (std::vector<std::string>{kAutocommitOff, "{statement}", "ROLLBACK"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PartlyDoneTest, ::testing::ValuesIn(kPartlyDoneCases),
                         test_support::CaseName<PartlyDoneCase>);

// The ROLLBACK after a failed statement gets no answer: still exit 4, since the server rolls back
// the transaction of a connection that went away.
TEST_F(TransactionEndTest, AnswerToRollbackLostStillEndsFour) {
  const char* statement = kPartlyDoneCases[0].statement;
  CuttingProxy proxy(static_cast<uint16_t>(server_.port), CuttingProxy::Cut::kQueryIs, "ROLLBACK");
  ASSERT_TRUE(proxy.Start());
  const ToolRun run = RunVeldrano(statement, proxy.port());
  proxy.Stop();

  EXPECT_EQ(run.exitCode, kStatementFailed);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1062\n");
  EXPECT_EQ(run.err,
            std::string("veldrano: the statement failed: ") + kPartlyDoneCases[0].reason + "\n");
  EXPECT_EQ(proxy.cuts(), 1);
  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  ASSERT_TRUE(WaitFor([&] { return !ServerHolds(thread); }))
      << "the server kept the run's connection " << thread;
  EXPECT_EQ(Statuses(), kTemplateStatuses);
}

// A deadlock in which the server rolls back the tool's transaction. A second connection, the
// locker, inserts many rows (which makes its transaction the one the server keeps) and locks row
// 2; the tool's statement locks row 1 and waits for row 2; then the locker updates row 1. The
// locker commits at once, so a repeated statement finds both rows free.
struct DeadlockCase {
  const char* name;
  const char* toolOptions;  // lines of [veldrano]
  bool debug;
  int exitCode;
  const char* out;  // with `debug`: how standard output ends
  const char* statuses;
  std::vector<std::string> serverGot;
  const char* err = "";
};

void PrintTo(const DeadlockCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kDeadlockStatement[] =
    "UPDATE {t} SET status = status + 10 WHERE id IN (1, 2) ORDER BY id {marker}";

const DeadlockCase kDeadlockCases[] = {
    // Run again on top of the locker's change: 100 + 10 and 0 + 10.
    {"RetriedByDefault",
     "",
     false,
     kCommitted,
     "",
     "110 10 1 1 2",
     {kAutocommitOff, "{statement}", "{statement}", "COMMIT"}},
    {"RetryInDebugTrace",
     "",
     true,
     kCommitted,
     "\n Wiederholung 1 nach Fehler 1213\n\n SQL-Fehler : 0\n",
     "110 10 1 1 2",
     {kAutocommitOff, "{statement}", "{statement}", "COMMIT"}},
    // Each attempt writes the marker again: the rollback took the first one away.
    {"RetriedWithMarker",
     "outcome-table = {o}\n",
     false,
     kCommitted,
     "",
     "110 10 1 1 2",
     {kAutocommitOff, "{insert}", "{statement}", "{insert}", "{statement}", "COMMIT"}},
    {"NoRetries",
     "retries = 0\n",
     false,
     kStatementFailed,
     "dbUpdate_Status: 1213\n",
     "100 0 1 1 2",
     {kAutocommitOff, "{statement}", "ROLLBACK"},
     "veldrano: the statement failed: Deadlock found when trying to get lock; try restarting "
     "transaction\n"},
};

class DeadlockTest : public TransactionEndTest,
                     public ::testing::WithParamInterface<DeadlockCase> {};

TEST_P(DeadlockTest, Run) {
  const DeadlockCase& c = GetParam();
  ASSERT_EQ(admin_.Execute(Sql("CREATE TABLE {f} (n INT PRIMARY KEY) ENGINE = InnoDB")), 0u);
  ASSERT_NO_FATAL_FAILURE(CreateMarkerTable());
  TestClient locker(server_.socket);
  ASSERT_EQ(locker.ConnectAdmin(), 0u);
  ASSERT_EQ(locker.Execute("START TRANSACTION"), 0u);
  ASSERT_EQ(locker.Execute(Sql("INSERT INTO {f} SELECT seq FROM seq_1_to_500")), 0u);
  ASSERT_EQ(locker.Execute(Sql("SELECT status FROM {t} WHERE id = 2 FOR UPDATE")), 0u);

  ToolRun run;
  std::thread tool([&] { run = RunVeldranoDirect(kDeadlockStatement, c.toolOptions, c.debug); });
  // Once the tool holds row 1, the locker's update closes the cycle, whether or not the tool's
  // request for row 2 has begun to wait.
  const bool waiting = WaitFor([&] { return ToolRunning() && RowLocked(1); });
  // Closes the cycle; returns once the server has rolled back one of the two transactions.
  const uint32_t lockerUpdate =
      waiting ? locker.Execute(Sql("UPDATE {t} SET status = 100 WHERE id = 1")) : 0;
  locker.Execute(waiting && lockerUpdate == 0 ? "COMMIT" : "ROLLBACK");
  tool.join();
  ASSERT_TRUE(waiting) << "the tool's statement never locked row 1";
  ASSERT_EQ(lockerUpdate, 0u) << "the server rolled back the locker, not the tool";

  EXPECT_EQ(run.exitCode, c.exitCode);
  if (c.debug) {
    EXPECT_TRUE(run.out.ends_with(c.out)) << run.out;
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(Statuses(), c.statuses);
  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  EXPECT_EQ(QueriesOf(thread, kDeadlockStatement), c.serverGot);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadlockTest, ::testing::ValuesIn(kDeadlockCases),
                         test_support::CaseName<DeadlockCase>);

// A lock held past the statement's lock wait timeout gives 1205, which is no deadlock: the
// statement ran once, although retries are allowed by default, and nothing changed.
TEST_F(TransactionEndTest, LockWaitTimeoutIsNotRetried) {
  constexpr char kStatement[] =
      "SET STATEMENT innodb_lock_wait_timeout = 1 FOR "
      "UPDATE {t} SET status = 51 WHERE id = 2 {marker}";
  TestClient locker(server_.socket);
  ASSERT_EQ(locker.ConnectAdmin(), 0u);
  ASSERT_EQ(locker.Execute("START TRANSACTION"), 0u);
  ASSERT_EQ(locker.Execute(Sql("UPDATE {t} SET status = 50 WHERE id = 2")), 0u);

  const ToolRun run = RunVeldranoDirect(kStatement);
  EXPECT_EQ(locker.Execute("ROLLBACK"), 0u);

  EXPECT_EQ(run.exitCode, kStatementFailed);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1205\n");
  EXPECT_EQ(run.err,
            "veldrano: the statement failed: Lock wait timeout exceeded; try restarting "
            "transaction\n");
  EXPECT_EQ(Statuses(), kTemplateStatuses);
  const uint64_t thread = ToolThread();
  ASSERT_NE(thread, 0u) << "the statement never reached the server";
  EXPECT_EQ(QueriesOf(thread, kStatement),
            (std::vector<std::string>{kAutocommitOff, "{statement}", "ROLLBACK"}));
}

}  // namespace
}  // namespace veldrano::integration
