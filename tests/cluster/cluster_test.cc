// Runs of the veldrano executable against the three nodes of the galera_cluster fixture: one row
// incremented concurrently through every node, with and without the retry of rolled-back runs; a
// node killed during such a load and restarted; a node left without quorum.
//
// Every run increments the shared counter row and, in the same statement, its own row of a table
// of marks, so that afterwards the database tells each run's fate: a run is in the database
// exactly when its mark is 1 (2 would be a run applied twice). Each run reaches its node over TCP
// on 127.0.0.1 with the node's port from an option file of its own (VELDRANO_DEFAULTS_FILE); the
// machine's option files and the environment's MYSQL_* variables never count.
//
// The tests kill and restart nodes, so they hold the cluster alone; a test finding it damaged
// heals it first.
//
// One test runs as users with a cluster do: every run through the fixture's load balancer, with
// outcome markers, so that a run whose COMMIT answer is lost settles it (58 or 4, never 5).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cutting_proxy.h"
#include "galera_cluster.h"
#include "scratch_dir.h"
#include "settings_file_text.h"
#include "test_server.h"
#include "tool_process.h"

namespace veldrano::cluster {
namespace {

using test_support::ClusterCommand;
using test_support::CuttingProxy;
using test_support::GaleraCluster;
using test_support::kClusterNodes;
using test_support::NodeState;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::TestClient;
using test_support::ToolRun;

constexpr int kCommitted = 58;
constexpr int kConnectFailed = 0;
constexpr int kStatementFailed = 4;
constexpr int kCommitUnknown = 5;

// How long a node may take to notice that it lost its peers.
constexpr int kEvictionTimeoutMs = 30000;

// One run of the tool and how it ended.
struct LoadRun {
  int node = 0;  // 0: through the balancer
  int id = 0;    // the run's mark
  ToolRun result;
  double startedS = 0;  // since the load began
  double endedS = 0;
};

// The outcome of a load: every run, and how many ended with each code.
struct Load {
  std::vector<LoadRun> runs;

  int Count(int exitCode, int node = 0) const {
    return static_cast<int>(std::count_if(runs.begin(), runs.end(), [&](const LoadRun& run) {
      return run.result.exitCode == exitCode && (node == 0 || run.node == node);
    }));
  }
  double Share(int exitCode) const {
    return runs.empty() ? 0 : static_cast<double>(Count(exitCode)) / runs.size();
  }
};

// What one node holds after a load.
struct NodeContent {
  std::optional<std::string> counter;
  std::vector<int> applied;          // the ids whose mark is set, in order
  std::vector<std::string> overrun;  // "id:mark" for every mark above 1
};

// A unique name among the processes that share the cluster.
std::string UniqueName() {
  static int number = 0;
  return "cl" + std::to_string(getpid()) + "_" + std::to_string(++number);
}

// The runs in one of `applied` and `expected` but not in the other, with how each ended, one a
// line: what a failed comparison of two long lists of ids would not show.
std::string DescribeDifference(const Load& load, const std::vector<int>& applied,
                               const std::vector<int>& expected) {
  std::vector<int> missing, extra;
  std::set_difference(expected.begin(), expected.end(), applied.begin(), applied.end(),
                      std::back_inserter(missing));
  std::set_difference(applied.begin(), applied.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::string text;
  auto describe = [&](const char* what, const std::vector<int>& ids) {
    for (int id : ids) {
      for (const LoadRun& run : load.runs) {
        if (run.id == id) {
          text += std::string(what) + " run " + std::to_string(id) + " on node " +
                  std::to_string(run.node) + ", exit " + std::to_string(run.result.exitCode) +
                  ", " + (run.result.out.empty() ? "no output\n" : run.result.out);
        }
      }
    }
  };
  describe("missing", missing);
  describe("unexpected", extra);
  return text;
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    const std::optional<GaleraCluster> found = GaleraCluster::Find();
    ASSERT_TRUE(found) << "needs the galera_cluster fixture (VELDRANO_GALERA_CLUSTER_DIR)";
    cluster_ = *found;
    ClusterCommand healthy = cluster_.Status();
    if (!healthy.ok)
      healthy = cluster_.Heal();
    ASSERT_TRUE(healthy.ok) << healthy.output;

    settings_ =
        dir_.Write("KD.INI", test_support::SettingsFileText("127.0.0.1", test_support::kTestUser,
                                                            test_support::kTestPassword, "MYSQL"));
    WriteOptionFiles("");
  }

  void TearDown() override {
    if (cluster_.dir().empty())
      return;
    if (!cluster_.Status().ok) {
      const ClusterCommand healed = cluster_.Heal();
      EXPECT_TRUE(healed.ok) << healed.output;
    }
    if (!tag_.empty())
      TearDownTarget();
  }

  // One option file per node, node<N>.cnf: the node's port, then `extraLines` ("retries = 0").
  void WriteOptionFiles(const std::string& extraLines) {
    for (int number = 1; number <= kClusterNodes; ++number) {
      dir_.Write("node" + std::to_string(number) + ".cnf",
                 "[veldrano]\nport = " + std::to_string(cluster_.node(number).sqlPort) + "\n" +
                     extraLines);
    }
  }

  // A fresh counter row and table of marks for ids 1..runs, created on node 1, and the statement
  // that increments both.
  void PrepareTarget(int runs) {
    if (!tag_.empty())
      TearDownTarget();
    tag_ = UniqueName();
    TestClient admin;
    ASSERT_EQ(cluster_.ConnectSynced(1, &admin), 0u);
    ASSERT_EQ(admin.Execute("CREATE TABLE DEVAZOVI.marks_" + tag_ +
                            " (id INT NOT NULL PRIMARY KEY, mark INT NOT NULL DEFAULT 0) "
                            "ENGINE = InnoDB"),
              0u);
    ASSERT_EQ(admin.Execute("INSERT INTO DEVAZOVI.marks_" + tag_ +
                            " (id) SELECT seq FROM seq_1_to_" + std::to_string(runs)),
              0u);
    ASSERT_EQ(admin.Execute("INSERT INTO DEVAZOVI.counters VALUES ('" + tag_ + "', 0)"), 0u);
    // A commit on node 1 returns before the others have applied it: a run on a node still
    // without the rows would change nothing and yet end 58. The causal read waits for them.
    for (int number = 1; number <= kClusterNodes; ++number) {
      SCOPED_TRACE("node " + std::to_string(number));
      TestClient reader;
      ASSERT_EQ(cluster_.ConnectSynced(number, &reader), 0u);
      ASSERT_EQ(reader.Value("SELECT COUNT(*) FROM DEVAZOVI.marks_" + tag_ +
                             " JOIN DEVAZOVI.counters ON counters.name = '" + tag_ + "'"),
                std::to_string(runs));
    }
    dir_.Write("VELDRANO.MYSQL.INI", "[BUMP]\nSQL001=UPDATE DEVAZOVI.counters c, DEVAZOVI.marks_" +
                                         tag_ +
                                         " m\nSQL002=SET c.value = c.value + 1, "
                                         "m.mark = m.mark + 1\nSQL003=WHERE c.name = '" +
                                         tag_ + "' AND m.id = $parm01\n");
  }

  void TearDownTarget() {
    TestClient admin;
    if (cluster_.ConnectSynced(1, &admin) == 0) {
      admin.Execute("DROP TABLE IF EXISTS DEVAZOVI.marks_" + tag_ + ", DEVAZOVI.outcomes_" + tag_);
      admin.Execute("DELETE FROM DEVAZOVI.counters WHERE name = '" + tag_ + "'");
    }
    tag_.clear();
  }

  // Runs `veldrano BUMP KD.INI id` against node `number`, or through the balancer for 0 (with
  // the option file balancer.cnf).
  // The table of outcome markers of this test, DEVAZOVI.outcomes_<tag>, created through node 1.
  void CreateOutcomeTable() {
    TestClient admin;
    ASSERT_EQ(cluster_.ConnectSynced(1, &admin), 0u);
    ASSERT_EQ(admin.Execute("CREATE TABLE DEVAZOVI.outcomes_" + tag_ +
                            " (run_id CHAR(32) CHARACTER SET ascii NOT NULL PRIMARY KEY, created "
                            "TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, KEY (created)) "
                            "ENGINE = InnoDB"),
              0u);
  }

  ToolRun RunVeldrano(int number, int id) const {
    const std::string optionFile =
        number == 0 ? "/balancer.cnf" : "/node" + std::to_string(number) + ".cnf";
    const test_support::EnvironmentChanges environment = {
        {"HOME", dir_.path()},
        {"VELDRANO_DEFAULTS_FILE", dir_.path() + optionFile},
        {"VELDRANO_DEFAULTS_EXTRA_FILE", std::nullopt},
        {"MYSQL_UNIX_PORT", std::nullopt},
        {"MYSQL_TCP_PORT", std::nullopt}};
    return RunTool(VELDRANO_EXECUTABLE, {"BUMP", settings_, std::to_string(id)},
                   {.workingDir = dir_.path(), .environment = environment});
  }

  // Runs `loopsPerNode` loops of `runsPerLoop` runs against every node at once, each run with
  // an id of its own (1..total). `during`, when given, runs in this thread once `startAfter` runs
  // have ended, while the loops go on. A run that could not connect is followed by a pause, as a
  // caller would wait before it tries again.
  Load RunLoad(int loopsPerNode, int runsPerLoop, int startAfter = 0,
               const std::function<void()>& during = {}) {
    const int loops = kClusterNodes * loopsPerNode;
    std::vector<std::vector<LoadRun>> perLoop(loops);
    std::atomic<int> ended = 0;
    std::vector<std::thread> threads;
    for (int loop = 0; loop < loops; ++loop) {
      threads.emplace_back([&, loop] {
        const int number = loop % kClusterNodes + 1;
        for (int i = 0; i < runsPerLoop; ++i) {
          LoadRun run{number, loop * runsPerLoop + i + 1,
                      RunVeldrano(number, loop * runsPerLoop + i + 1)};
          const bool connectFailed = run.result.exitCode == kConnectFailed;
          perLoop[loop].push_back(std::move(run));
          ++ended;
          if (connectFailed)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
      });
    }
    if (during) {
      while (ended < startAfter)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      during();
    }
    for (std::thread& thread : threads)
      thread.join();
    Load load;
    for (std::vector<LoadRun>& runs : perLoop)
      load.runs.insert(load.runs.end(), runs.begin(), runs.end());
    return load;
  }

  // What node `number` holds, read once it has applied everything committed before.
  NodeContent ReadNode(int number) {
    NodeContent content;
    TestClient admin;
    if (cluster_.ConnectSynced(number, &admin) != 0)
      return content;
    content.counter =
        admin.Value("SELECT value FROM DEVAZOVI.counters WHERE name = '" + tag_ + "'");
    for (const std::string& id :
         admin.Column("SELECT id FROM DEVAZOVI.marks_" + tag_ + " WHERE mark <> 0 ORDER BY id"))
      content.applied.push_back(std::stoi(id));
    content.overrun = admin.Column("SELECT CONCAT(id, ':', mark) FROM DEVAZOVI.marks_" + tag_ +
                                   " WHERE mark > 1 ORDER BY id");
    return content;
  }

  // Checks that every node holds the same runs, each once, the counter matching them, and that
  // these are exactly the runs that ended 58 and some of those that ended 5. Returns how many
  // runs that ended 5 are in the database.
  int CheckEveryNodeHoldsTheCommittedRuns(const Load& load) {
    std::vector<int> committed, unknown;
    for (const LoadRun& run : load.runs) {
      if (run.result.exitCode == kCommitted)
        committed.push_back(run.id);
      if (run.result.exitCode == kCommitUnknown)
        unknown.push_back(run.id);
    }
    std::sort(committed.begin(), committed.end());
    const NodeContent first = ReadNode(1);
    std::vector<int> appliedUnknown;
    std::set_intersection(first.applied.begin(), first.applied.end(), unknown.begin(),
                          unknown.end(), std::back_inserter(appliedUnknown));
    std::vector<int> expected = committed;
    expected.insert(expected.end(), appliedUnknown.begin(), appliedUnknown.end());
    std::sort(expected.begin(), expected.end());
    for (int number = 1; number <= kClusterNodes; ++number) {
      SCOPED_TRACE("node " + std::to_string(number));
      const NodeContent content = number == 1 ? first : ReadNode(number);
      EXPECT_EQ(content.applied, expected) << "runs in the database: every 58, no 0 or 4\n"
                                           << DescribeDifference(load, content.applied, expected);
      EXPECT_EQ(content.counter, std::to_string(expected.size()));
      EXPECT_EQ(content.overrun, std::vector<std::string>{}) << "runs applied more than once";
    }
    return static_cast<int>(appliedUnknown.size());
  }

  ScratchDir dir_;
  GaleraCluster cluster_;
  std::string settings_;
  std::string tag_;  // the counter row's name and the suffix of the table of marks
};

// Whether `out` is what a run that ended 4 prints when its transaction was rolled back in a
// conflict: at the statement or at the COMMIT.
// A run that ends 58 writes nothing to standard error; any other run writes one line saying why.
void ExpectReasonOnlyWhenNotCommitted(const ToolRun& run) {
  if (run.exitCode == kCommitted) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(run.err.starts_with("veldrano: ") && run.err.find('\n') == run.err.size() - 1)
        << run.err;
  }
}

bool IsConflictReport(const std::string& out) {
  return out == "dbUpdate_Status: 1213\n" || out == "dbCommit_Status: 1213\n";
}

// 3 nodes x 3 loops x 60 runs on one row, first without retries, then with the default of 2.
// Conflicts end a run 4 with 1213 and leave nothing behind; the retry turns most of them into
// commits.
TEST_F(ClusterTest, ConcurrentIncrementsThroughEveryNode) {
  constexpr int kLoopsPerNode = 3;
  constexpr int kRunsPerLoop = 60;
  constexpr int kRuns = kClusterNodes * kLoopsPerNode * kRunsPerLoop;
  struct Pass {
    const char* what;
    const char* optionLines;
    double share4 = 0;
  };
  Pass passes[] = {{"retries = 0", "retries = 0\n"}, {"default retries", ""}};
  for (Pass& pass : passes) {
    SCOPED_TRACE(pass.what);
    WriteOptionFiles(pass.optionLines);
    ASSERT_NO_FATAL_FAILURE(PrepareTarget(kRuns));
    const auto started = std::chrono::steady_clock::now();
    const Load load = RunLoad(kLoopsPerNode, kRunsPerLoop);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_EQ(load.runs.size(), static_cast<size_t>(kRuns));
    for (const LoadRun& run : load.runs) {
      SCOPED_TRACE("run " + std::to_string(run.id) + " on node " + std::to_string(run.node));
      ExpectReasonOnlyWhenNotCommitted(run.result);
      if (run.result.exitCode == kStatementFailed) {
        EXPECT_TRUE(IsConflictReport(run.result.out)) << run.result.out;
      } else {
        EXPECT_EQ(run.result.exitCode, kCommitted) << run.result.out;
        EXPECT_EQ(run.result.out, "");
      }
    }
    EXPECT_EQ(CheckEveryNodeHoldsTheCommittedRuns(load), 0);
    pass.share4 = load.Share(kStatementFailed);
    std::printf("[ cluster  ] %s: %d runs in %.1f s, %d ended 58, %d ended 4 (%.1f%%)\n", pass.what,
                kRuns, seconds, load.Count(kCommitted), load.Count(kStatementFailed),
                100 * pass.share4);
    TearDownTarget();
  }
  const double withoutRetry = passes[0].share4;
  const double withRetry = passes[1].share4;
  // Nine loops on one row through three nodes collide: without the retry some runs must fail.
  EXPECT_GT(withoutRetry, 0) << "no conflict happened: the load shows nothing";
  if (withoutRetry > 0.04) {
    EXPECT_LE(withRetry, withoutRetry / 2) << "the retry should save most conflicting runs";
  }
}

// A node SIGKILLed during the load and restarted while the load goes on. Every node then holds
// exactly the runs that ended 58 (and possibly some that ended 5 against the killed node, whose
// COMMIT may have been replicated before the node died); no run that ended 0 or 4 is there.
TEST_F(ClusterTest, NodeKilledDuringTheLoadAndRestarted) {
  constexpr int kLoopsPerNode = 3;
  constexpr int kRunsPerLoop = 40;
  constexpr int kKilled = 3;
  constexpr int kRuns = kClusterNodes * kLoopsPerNode * kRunsPerLoop;
  ASSERT_NO_FATAL_FAILURE(PrepareTarget(kRuns + kClusterNodes));
  ClusterCommand kill, restart;
  const Load load = RunLoad(kLoopsPerNode, kRunsPerLoop, kClusterNodes * kLoopsPerNode * 8, [&] {
    kill = cluster_.KillNode(kKilled);
    if (kill.ok)
      restart = cluster_.RestartNode(kKilled);
  });
  ASSERT_TRUE(kill.ok) << kill.output;
  ASSERT_TRUE(restart.ok) << restart.output;

  for (const LoadRun& run : load.runs) {
    SCOPED_TRACE("run " + std::to_string(run.id) + " on node " + std::to_string(run.node));
    ExpectReasonOnlyWhenNotCommitted(run.result);
    switch (run.result.exitCode) {
      case kCommitted:
        EXPECT_EQ(run.result.out, "");
        break;
      case kStatementFailed:
        if (run.node != kKilled) {
          EXPECT_TRUE(IsConflictReport(run.result.out)) << run.result.out;
        }
        break;
      case kConnectFailed:
      case kCommitUnknown:
        EXPECT_EQ(run.node, kKilled) << run.result.out;
        break;
      default:
        ADD_FAILURE() << "exit " << run.result.exitCode << ": " << run.result.out;
    }
  }
  const int appliedUnknown = CheckEveryNodeHoldsTheCommittedRuns(load);
  std::printf(
      "[ cluster  ] node %d killed: %zu runs; node %d: %d ended 58, %d ended 0, %d ended "
      "4, %d ended 5 (%d of them applied); other nodes: %d ended 58, %d ended 4\n",
      kKilled, load.runs.size(), kKilled, load.Count(kCommitted, kKilled),
      load.Count(kConnectFailed, kKilled), load.Count(kStatementFailed, kKilled),
      load.Count(kCommitUnknown, kKilled), appliedUnknown,
      load.Count(kCommitted) - load.Count(kCommitted, kKilled),
      load.Count(kStatementFailed) - load.Count(kStatementFailed, kKilled));
  std::map<std::string, int> outcomes;  // how the killed node's runs ended, told apart
  for (const LoadRun& run : load.runs) {
    if (run.node == kKilled) {
      std::string out = run.result.out;
      std::replace(out.begin(), out.end(), '\n', ' ');
      ++outcomes["exit " + std::to_string(run.result.exitCode) + (out.empty() ? "" : ": ") + out];
    }
  }
  for (const auto& [outcome, count] : outcomes)
    std::printf("[ cluster  ]   %4d x %s\n", count, outcome.c_str());
  EXPECT_GT(load.Count(kConnectFailed, kKilled), 0) << "the kill came too late to be seen";

  // The restarted node takes runs again.
  for (int number = 1; number <= kClusterNodes; ++number) {
    const ToolRun run = RunVeldrano(number, kRuns + number);
    EXPECT_EQ(run.exitCode, kCommitted) << "node " << number << ": " << run.out;
  }
}

// Runs through the load balancer with outcome markers while node 3 is SIGKILLed and restarted.
// Loops of runs go on until the node is back and a while after. Every run ends 58 or 4: the
// balancer takes new connections to the live nodes (only a run whose connection was being made
// on the node as it died fails to connect), and a run whose node died after its COMMIT was sent
// settles the outcome on another node. Every node then holds exactly the runs that ended 58,
// each once.
TEST_F(ClusterTest, NodeKilledBehindTheBalancerWithOutcomeMarkers) {
  constexpr int kLoops = 6;
  constexpr int kMaxRunsPerLoop = 600;
  constexpr int kKilled = 3;
  constexpr int kRunsBeforeKill = 60;
  constexpr auto kRunsAfterRestart = std::chrono::seconds(3);
  ASSERT_NE(cluster_.balancerPort(), 0u) << "the fixture started no balancer";
  ASSERT_NO_FATAL_FAILURE(PrepareTarget(kLoops * kMaxRunsPerLoop));
  ASSERT_NO_FATAL_FAILURE(CreateOutcomeTable());
  const std::string runLog = dir_.path() + "/runs.log";
  dir_.Write("balancer.cnf", "[veldrano]\nport = " + std::to_string(cluster_.balancerPort()) +
                                 "\noutcome-table = DEVAZOVI.outcomes_" + tag_ +
                                 "\noutcome-deadline = 60\nread-timeout = 10\nlog = " + runLog +
                                 "\n");

  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  const auto since = [&began] {
    return std::chrono::duration<double>(Clock::now() - began).count();
  };
  std::atomic<bool> stop = false;
  std::atomic<int> ended = 0;
  std::vector<std::vector<LoadRun>> perLoop(kLoops);
  std::vector<std::thread> loops;
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.emplace_back([&, loop] {
      for (int i = 0; i < kMaxRunsPerLoop && !stop; ++i) {
        LoadRun run{
            .node = 0, .id = loop * kMaxRunsPerLoop + i + 1, .result = {}, .startedS = since()};
        run.result = RunVeldrano(0, run.id);
        run.endedS = since();
        perLoop[loop].push_back(std::move(run));
        ++ended;
      }
    });
  }
  while (ended < kRunsBeforeKill)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double killedAt = since();
  const ClusterCommand kill = cluster_.KillNode(kKilled);
  const double deadAt = since();
  const ClusterCommand restart = kill.ok ? cluster_.RestartNode(kKilled) : ClusterCommand{};
  const double restartedAt = since();
  std::this_thread::sleep_for(kRunsAfterRestart);
  stop = true;
  for (std::thread& loop : loops)
    loop.join();
  ASSERT_TRUE(kill.ok) << kill.output;
  ASSERT_TRUE(restart.ok) << restart.output;

  Load load;
  for (std::vector<LoadRun>& runs : perLoop)
    load.runs.insert(load.runs.end(), runs.begin(), runs.end());
  std::map<std::string, int> outcomes;  // every way a run ended, told apart
  double firstCommitAfterKill = 0, longestRun = 0;
  for (const LoadRun& run : load.runs) {
    SCOPED_TRACE("run " + std::to_string(run.id));
    const int exitCode = run.result.exitCode;
    // A run whose connection was still being made on the node as it died cannot connect; every
    // run that starts later reaches a live node.
    const bool connectingAtTheKill = exitCode == kConnectFailed && run.startedS <= deadAt;
    EXPECT_TRUE(exitCode == kCommitted || exitCode == kStatementFailed || connectingAtTheKill)
        << "exit " << exitCode << ": " << run.result.out << run.result.err;
    if (exitCode == kCommitted) {
      EXPECT_EQ(run.result.out, "");
      if (run.startedS > killedAt &&
          (firstCommitAfterKill == 0 || run.endedS < firstCommitAfterKill))
        firstCommitAfterKill = run.endedS;
    }
    // A failed run names its reason, e.g. a marker that could not be written because the node
    // was lost under it; nothing of such a run was committed.
    ExpectReasonOnlyWhenNotCommitted(run.result);
    longestRun = std::max(longestRun, run.endedS - run.startedS);
    std::string out = run.result.out;
    std::replace(out.begin(), out.end(), '\n', ' ');
    ++outcomes["exit " + std::to_string(exitCode) + (out.empty() ? "" : ": ") + out];
  }
  EXPECT_EQ(CheckEveryNodeHoldsTheCommittedRuns(load), 0);

  // The run log tells which runs settled a lost COMMIT.
  std::ifstream log(runLog);
  int settledCommitted = 0, settledNotCommitted = 0;
  for (std::string line; std::getline(log, line);) {
    settledCommitted += line.find("(settled: committed)") != std::string::npos;
    settledNotCommitted += line.find("(settled: not committed)") != std::string::npos;
  }
  const size_t runs = load.runs.size();
  std::printf(
      "[ cluster  ] behind the balancer, node %d killed at %.1f s and back at %.1f s (restart "
      "took %.1f s): %zu runs, %d ended 58 (%.1f%%), %d ended 4 (%.1f%%), %d ended 0, %d ended "
      "5; lost COMMITs settled: %d committed, %d not committed\n",
      kKilled, killedAt, restartedAt, restartedAt - killedAt, runs, load.Count(kCommitted),
      100.0 * load.Share(kCommitted), load.Count(kStatementFailed),
      100.0 * load.Share(kStatementFailed), load.Count(kConnectFailed), load.Count(kCommitUnknown),
      settledCommitted, settledNotCommitted);
  std::printf(
      "[ cluster  ]   first commit of a run started after the kill: %.2f s after it; longest run "
      "%.2f s\n",
      firstCommitAfterKill - killedAt, longestRun);
  for (const auto& [outcome, count] : outcomes)
    std::printf("[ cluster  ]   %4d x %s\n", count, outcome.c_str());
}

// A COMMIT whose answer is lost on the way, made to happen by a proxy (cutting_proxy.h) between
// the run and either the balancer or node 1, settled on the cluster with outcome markers:
//   - the answer dropped after the cluster committed: 58;
//   - the COMMIT held back until the run was cut off, and sent on two seconds later: the run writes
//     its marker from a new connection first, so the late COMMIT fails certification: 4, and no
//     node holds the change. Through node 1 the new connection lands where the old transaction
//     is still open and holds the marker's lock; the run ends that connection first.
TEST_F(ClusterTest, LostCommitSettledOnTheCluster) {
  struct Case {
    const char* name;
    bool throughBalancer;
    CuttingProxy::Action action;
    int exitCode;
    const char* out;
  };
  const Case cases[] = {
      {"answer dropped, behind the balancer", true, CuttingProxy::Action::kDropAnswer, kCommitted,
       ""},
      {"COMMIT late, behind the balancer", true, CuttingProxy::Action::kForwardLate,
       kStatementFailed, "dbCommit_Status: 2013\n"},
      {"answer dropped, on node 1", false, CuttingProxy::Action::kDropAnswer, kCommitted, ""},
      {"COMMIT late, on node 1", false, CuttingProxy::Action::kForwardLate, kStatementFailed,
       "dbCommit_Status: 2013\n"},
  };
  constexpr int kCases = static_cast<int>(std::size(cases));
  ASSERT_NE(cluster_.balancerPort(), 0u) << "the fixture started no balancer";
  ASSERT_NO_FATAL_FAILURE(PrepareTarget(kCases));
  ASSERT_NO_FATAL_FAILURE(CreateOutcomeTable());
  std::vector<int> committed;
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    CuttingProxy proxy(static_cast<uint16_t>(c.throughBalancer ? cluster_.balancerPort()
                                                               : cluster_.node(1).sqlPort),
                       CuttingProxy::Cut::kQueryIs, "COMMIT", c.action);
    ASSERT_TRUE(proxy.Start());
    dir_.Write("balancer.cnf", "[veldrano]\nport = " + std::to_string(proxy.port()) +
                                   "\nssl = 0\noutcome-table = DEVAZOVI.outcomes_" + tag_ +
                                   "\noutcome-deadline = 30\n");
    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = RunVeldrano(0, i + 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(CuttingProxy::kForwardLateMs + 500));
    proxy.Stop();
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    ExpectReasonOnlyWhenNotCommitted(run);
    EXPECT_EQ(proxy.cuts(), 1);
    if (run.exitCode == kCommitted)
      committed.push_back(i + 1);
    std::printf("[ cluster  ] lost COMMIT, %s: exit %d after %.2f s\n", c.name, run.exitCode,
                seconds);
  }
  for (int number = 1; number <= kClusterNodes; ++number) {
    SCOPED_TRACE("node " + std::to_string(number));
    const NodeContent content = ReadNode(number);
    EXPECT_EQ(content.applied, (std::vector<int>{1, 3}));
    EXPECT_EQ(content.counter, "2");
  }
}

// A node whose two peers were killed has no quorum: a run against it ends 4 with 1047 and changes
// nothing. Made primary again and joined by the restarted peers, the cluster takes runs again.
TEST_F(ClusterTest, NodeWithoutQuorumRefusesTheRun) {
  ASSERT_NO_FATAL_FAILURE(PrepareTarget(kClusterNodes));
  for (int number : {2, 3}) {
    const ClusterCommand kill = cluster_.KillNode(number);
    ASSERT_TRUE(kill.ok) << kill.output;
  }
  ASSERT_TRUE(cluster_.WaitForState(
      1, [](const std::optional<NodeState>& state) { return state && !state->primary; },
      kEvictionTimeoutMs))
      << "node 1 still counts itself primary";

  const ToolRun alone = RunVeldrano(1, 1);
  EXPECT_EQ(alone.exitCode, kStatementFailed);
  EXPECT_EQ(alone.out, "dbUpdate_Status: 1047\n");
  EXPECT_TRUE(alone.err.starts_with("veldrano: the statement failed: ")) << alone.err;
  const ToolRun killed = RunVeldrano(2, 2);
  EXPECT_EQ(killed.exitCode, kConnectFailed);
  EXPECT_TRUE(killed.out.starts_with("dbConnect_Status: ")) << killed.out;

  const ClusterCommand bootstrap = cluster_.BootstrapNode(1);
  ASSERT_TRUE(bootstrap.ok) << bootstrap.output;
  for (int number : {2, 3}) {
    const ClusterCommand restart = cluster_.RestartNode(number);
    ASSERT_TRUE(restart.ok) << restart.output;
  }
  const ClusterCommand status = cluster_.Status();
  ASSERT_TRUE(status.ok) << status.output;
  for (int number = 1; number <= kClusterNodes; ++number) {
    SCOPED_TRACE("node " + std::to_string(number));
    const NodeContent content = ReadNode(number);
    EXPECT_EQ(content.counter, "0");
    EXPECT_EQ(content.applied, std::vector<int>{});
  }

  for (int number = 1; number <= kClusterNodes; ++number) {
    const ToolRun run = RunVeldrano(number, number);
    EXPECT_EQ(run.exitCode, kCommitted) << "node " << number << ": " << run.out;
  }
  for (int number = 1; number <= kClusterNodes; ++number) {
    SCOPED_TRACE("node " + std::to_string(number));
    const NodeContent content = ReadNode(number);
    EXPECT_EQ(content.counter, "3");
    EXPECT_EQ(content.applied, (std::vector<int>{1, 2, 3}));
  }
}

}  // namespace
}  // namespace veldrano::cluster
