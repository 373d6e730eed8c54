// Faults of the server, each checked from both sides: what the caller sees (exit code and
// output) and what the database holds afterwards. The tests kill, restart and reconfigure the
// server, so they run against a private server of their own, started once for this program in
// the directory CTest gives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cutting_proxy.h"
#include "run_files.h"
#include "test_server.h"
#include "tool_server_test.h"

namespace veldrano::hardening {
namespace {

using test_support::TestClient;

// The private server's directory: VELDRANO_FAULT_SERVER_DIR, which CTest sets together with
// MYSQL_UNIX_PORT for the server's socket in it; "" unless the two agree. The program wipes and
// recreates this directory, so it never takes one from MYSQL_UNIX_PORT alone, which may name the
// shared test server.
std::string ServerDir() {
  const char* dir = std::getenv("VELDRANO_FAULT_SERVER_DIR");
  if (dir == nullptr || *dir == '\0' || test_support::TestServerDir() != dir)
    return "";
  return dir;
}

int TestServer(const std::string& command, const std::string& options = "") {
  const std::string line = std::string(VELDRANO_TEST_SERVER_SCRIPT) + " " + command + " " +
                           ServerDir() + " " + options + " >/dev/null 2>&1";
  return std::system(line.c_str());
}

// The private server's TCP port on 127.0.0.1, or 0.
uint16_t ServerPort() {
  std::ifstream file(ServerDir() + "/port");
  unsigned port = 0;
  return file >> port && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

// Starts the private server, which the client library (and every child) reaches through
// MYSQL_UNIX_PORT.
class PrivateServer : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_FALSE(ServerDir().empty())
        << "run through ctest: VELDRANO_FAULT_SERVER_DIR names the private server's directory "
           "and MYSQL_UNIX_PORT its socket mysqld.sock";
    // Also on TCP (for runs through a proxy), with the account 'veldrano'@'127.0.0.1'.
    ASSERT_EQ(TestServer("start", "--tls"), 0) << "see " << ServerDir() << "/error.log";
  }
  void TearDown() override {
    if (!ServerDir().empty())
      TestServer("stop");
  }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PrivateServer);

// The process id of the private server, checked to be the mariadbd serving its data directory.
pid_t ServerPid() {
  const std::string dir = ServerDir();
  std::ifstream pidFile(dir + "/server.pid");
  pid_t pid = 0;
  if (!(pidFile >> pid) || pid <= 0)
    return 0;
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::stringstream text;
  text << cmdline.rdbuf();
  std::string arguments = text.str();
  std::replace(arguments.begin(), arguments.end(), '\0', ' ');
  return arguments.find("--datadir=" + dir + "/data ") != std::string::npos ? pid : 0;
}

class Fault : public ToolServerTest {
 protected:
  void SetUp() override {
    ToolServerTest::SetUp();
    before_ = Rows();
  }

  // Writes the run's files for `login` and one statement line in section S; returns the
  // settings file's path.
  std::string Files(std::string_view statement, std::string_view login = test_support::kTestUser) {
    return WriteFiles("[S]\nSQL001=" + std::string(statement) + "\n", login);
  }

  std::vector<std::string> before_;  // the table's rows before the test's run
};

TEST_F(Fault, NoServerListening) {
  const std::string settings = Files("UPDATE {t} SET status = 9 WHERE id = 1");
  const ToolRun run = RunVeldrano({"S", settings, "x"}, dir_.path(), NoServerIn(dir_.path()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "dbConnect_Status: 2002\n");
  EXPECT_EQ(Rows(), before_);
}

// The server dies by SIGKILL while the statement runs: the connection is lost (2013), the ROLLBACK
// cannot be sent (and needs no answer), and after the restart the server's recovery has rolled the
// change back.
TEST_F(Fault, ServerKilledWhileTheStatementRuns) {
  const std::string settings =
      Files("UPDATE {t} SET status = SLEEP(5) + 40 WHERE id = 1 /* killed-statement */");
  ToolRun run;
  std::thread tool([&] { run = RunVeldrano({"S", settings, "x"}, dir_.path()); });

  // Kill once the statement is running on the server.
  bool running = false;
  for (int i = 0; i < 100 && !running; ++i) {
    running = admin_
                  .Value(
                      "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                      "WHERE INFO LIKE '%killed-statement%' AND ID <> CONNECTION_ID()")
                  .value_or("0") != "0";
    if (!running)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const pid_t server = ServerPid();
  EXPECT_TRUE(running);
  ASSERT_NE(server, 0);
  ASSERT_EQ(kill(server, SIGKILL), 0);
  tool.join();
  for (int i = 0; i < 100 && kill(server, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 2013\n");

  ASSERT_EQ(TestServer("restart"), 0);
  admin_ = TestClient();
  ASSERT_EQ(admin_.ConnectAdmin(), 0u);
  EXPECT_EQ(Rows(), before_);
}

// The server restarts while the run waits for the COMMIT's answer, which a proxy keeps back (the
// connection falls silent after the COMMIT reached the server). With outcome markers the run
// settles the COMMIT once the server is back: committed before the restart, so 58. The old
// connection died with the server, and after a restart its thread id may name another
// connection, so nothing is killed.
TEST_F(Fault, CommitSettledAfterTheServerRestarted) {
  ASSERT_EQ(admin_.Execute(Sql("CREATE TABLE {t}_o (run_id CHAR(32) CHARACTER SET ascii NOT NULL "
                               "PRIMARY KEY, created TIMESTAMP NOT NULL DEFAULT "
                               "CURRENT_TIMESTAMP, KEY (created)) ENGINE = InnoDB")),
            0u);
  ASSERT_NE(ServerPort(), 0);
  test_support::CuttingProxy proxy(ServerPort(), test_support::CuttingProxy::Cut::kQueryIs,
                                   "COMMIT", test_support::CuttingProxy::Action::kFallSilent);
  ASSERT_TRUE(proxy.Start());
  const std::string settings = test_support::WriteRunFiles(
      dir_, {.host = "127.0.0.1",
             .login = test_support::kTestUser,
             .password = test_support::kTestPassword,
             .statementFile = Sql("[S]\nSQL001=UPDATE {t} SET status = 77 WHERE id = 4\n")});
  const std::string optionFile = dir_.Write(
      "my.cnf", "[client]\nport=" + std::to_string(proxy.port()) +
                    "\nssl=0\n[veldrano]\nread-timeout=3\noutcome-table=" + Sql("{t}_o") + "\n");
  ToolRun run;
  std::thread tool([&] {
    run = RunVeldrano({"S", settings, "x"}, dir_.path(),
                      test_support::OnlyOptionFile(dir_.path(), optionFile));
  });
  for (int i = 0; i < 200 && proxy.cuts() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool restarted = proxy.cuts() == 1 && TestServer("restart") == 0;
  tool.join();
  proxy.Stop();
  ASSERT_TRUE(restarted) << "the COMMIT never reached the server, or it did not restart";
  admin_ = TestClient();
  ASSERT_EQ(admin_.ConnectAdmin(), 0u);

  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Cell("status", 4), "77");
  for (const std::string& query : test_support::LoggedQueriesOfUser(&admin_, "veldrano"))
    EXPECT_FALSE(query.starts_with("KILL")) << query;
  admin_.Execute(Sql("DROP TABLE {t}_o"));
}

// A second connection holds the row's lock past the lock wait timeout: 1205, nothing changed,
// and the holder's own change is not disturbed.
TEST_F(Fault, RowLockHeldPastTheWaitTimeout) {
  ASSERT_EQ(admin_.Execute("SET GLOBAL innodb_lock_wait_timeout = 1"), 0u);
  TestClient holder;
  ASSERT_EQ(holder.Connect(test_support::kTestUser, test_support::kTestPassword), 0u);
  ASSERT_EQ(holder.Execute("START TRANSACTION"), 0u);
  ASSERT_EQ(holder.Execute(Sql("UPDATE {t} SET status = 50 WHERE id = 2")), 0u);

  const ToolRun run =
      RunVeldrano({"S", Files("UPDATE {t} SET status = 51 WHERE id = 2"), "x"}, dir_.path());
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1205\n");
  ASSERT_EQ(holder.Execute("ROLLBACK"), 0u);
  EXPECT_EQ(admin_.Execute("SET GLOBAL innodb_lock_wait_timeout = 50"), 0u);
  EXPECT_EQ(Rows(), before_);
}

TEST_F(Fault, ReadOnlyServer) {
  ASSERT_EQ(admin_.Execute("SET GLOBAL read_only = 1"), 0u);
  const ToolRun run =
      RunVeldrano({"S", Files("UPDATE {t} SET status = 9 WHERE id = 1"), "x"}, dir_.path());
  EXPECT_EQ(admin_.Execute("SET GLOBAL read_only = 0"), 0u);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1290\n");
  EXPECT_EQ(Rows(), before_);
}

TEST_F(Fault, UserWithoutUpdatePrivilege) {
  const ToolRun run = RunVeldrano(
      {"S", Files("UPDATE {t} SET status = 9 WHERE id = 1", test_support::kReadOnlyUser), "x"},
      dir_.path());
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1142\n");
  EXPECT_EQ(Rows(), before_);
}

TEST_F(Fault, TableThatDoesNotExist) {
  const ToolRun run = RunVeldrano(
      {"S", Files("UPDATE no_such_table SET status = 9 WHERE id = 1"), "x"}, dir_.path());
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1146\n");
  EXPECT_EQ(Rows(), before_);
}

// 8 callers at once, 250 runs each, all incrementing one row: no run fails and no update is lost.
TEST_F(Fault, ConcurrentIncrementsLoseNoUpdate) {
  constexpr int kLoops = 8;
  constexpr int kRuns = 250;
  ASSERT_EQ(admin_.Execute("INSERT INTO counters VALUES ('faults', 1000) "
                           "ON DUPLICATE KEY UPDATE value = 1000"),
            0u);
  const std::string settings =
      Files("UPDATE counters SET value = value + 1 WHERE name = '$parm01'");
  std::atomic<int> committed = 0;
  std::vector<std::string> failures[kLoops];
  std::vector<std::thread> loops;
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.emplace_back([&, loop] {
      for (int i = 0; i < kRuns; ++i) {
        const ToolRun run = RunVeldrano({"S", settings, "faults"}, dir_.path());
        if (run.exitCode == 58 && run.out.empty())
          ++committed;
        else
          failures[loop].push_back(std::to_string(run.exitCode) + ": " + run.out + run.err);
      }
    });
  }
  for (std::thread& loop : loops)
    loop.join();
  EXPECT_EQ(committed, kLoops * kRuns);
  for (const auto& loopFailures : failures)
    for (const std::string& failure : loopFailures)
      ADD_FAILURE() << failure;
  EXPECT_EQ(admin_.Value("SELECT value FROM counters WHERE name = 'faults'"), "3000");
}

}  // namespace
}  // namespace veldrano::hardening
