#include "driver/commit_settlement.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/outcome_probe.h"
#include "driver/retry_pause.h"
#include "settings/option_files.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kErrorServerGone = 2006;    // the connection was gone before the COMMIT
constexpr uint32_t kErrorNoSuchThread = 1094;  // KILL of a connection that has ended
constexpr uint32_t kErrorDuplicateKey = 1062;
constexpr uint32_t kErrorLockWaitTimeout = 1205;
constexpr unsigned kPauseMs = 200;  // between tries
constexpr unsigned kPollMs = 20;    // while waiting for the old connection to end
constexpr unsigned kMaxConnectSeconds = 5;

// How one try ended: with an answer, or to be tried again, or with no answer possible.
enum class Try { kCommitted, kNotCommitted, kAgain, kGiveUp };

struct NodeState {
  uint64_t uptimeSeconds = 0;
  bool cluster = false;       // wsrep_on
  bool clusterReady = false;  // Primary and Synced
};

// What one settlement remembers between its tries.
struct Settlement {
  const OutcomeMarker& marker;
  Clock::time_point deadline;
  bool copyOutcomeLost = false;  // a copy of the marker was sent and its COMMIT answer lost
};

unsigned SecondsLeft(const Settlement& s) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - Clock::now());
  return static_cast<unsigned>(std::max<int64_t>(1, (left.count() + 999) / 1000));
}

std::string Lookup(const std::vector<std::pair<std::string, std::string>>& rows,
                   std::string_view name) {
  for (const auto& [key, value] : rows) {
    if (EqualsIgnoringAsciiCase(key, name))
      return value;
  }
  return "";
}

DbResult ReadNodeState(DatabaseSession* session, NodeState* state) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (dbQueryPairs(session,
                   "SHOW GLOBAL STATUS WHERE Variable_name IN ('Uptime', "
                   "'wsrep_cluster_status', 'wsrep_local_state_comment')",
                   &rows) != DbResult::kOk)
    return DbResult::kFailed;
  // Without Uptime a restart could not be told apart, and killing by thread id would be unsafe.
  const std::string uptime = Lookup(rows, "Uptime");
  if (uptime.empty())
    return DbResult::kFailed;
  state->uptimeSeconds = std::strtoull(uptime.c_str(), nullptr, 10);
  state->clusterReady = Lookup(rows, "wsrep_cluster_status") == "Primary" &&
                        Lookup(rows, "wsrep_local_state_comment") == "Synced";
  // A server built without cluster support has no such variable: the answer is empty.
  if (dbQueryPairs(session, "SHOW GLOBAL VARIABLES WHERE Variable_name = 'wsrep_on'", &rows) !=
      DbResult::kOk)
    return DbResult::kFailed;
  state->cluster = Lookup(rows, "wsrep_on") == "ON";
  return DbResult::kOk;
}

DbResult ReadMarker(DatabaseSession* session, const OutcomeMarker& marker, bool* present) {
  std::string count;
  const DbResult result = dbQueryValue(
      session, "SELECT COUNT(*) FROM " + marker.table + " WHERE run_id = '" + marker.runId + "'",
      &count);
  *present = count != "0";
  return result;
}

// Ends the run's old connection if the server still holds it, and waits until it is gone.
// False when that could not be done before the deadline.
bool EndOldConnection(DatabaseSession* session, const Settlement& s, const NodeState& state) {
  const OutcomeMarker& marker = s.marker;
  const int64_t sinceConnectMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - marker.connectedAt)
          .count();
  // After a restart the old connection is gone and its id may belong to another one; the new
  // connection's own id equal to the old one says the same.
  if (RestartedSince(state.uptimeSeconds, sinceConnectMs) ||
      dbConnectionId(*session) == marker.threadId)
    return true;
  const std::string id = std::to_string(marker.threadId);
  const std::string present =
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id;
  bool killed = false;
  while (Clock::now() < s.deadline) {
    std::string count;
    if (dbQueryValue(session, present, &count) != DbResult::kOk)
      return false;
    if (count == "0")
      return true;
    if (!killed) {
      if (dbQuery(session, "KILL CONNECTION " + id) != DbResult::kOk &&
          static_cast<uint32_t>(session->problem.code) != kErrorNoSuchThread)
        return false;
      killed = true;
    } else {
      SleepMilliseconds(kPollMs);
    }
  }
  return false;
}

Try OnServer(DatabaseSession* session, const Settlement& s, const NodeState& state) {
  if (!EndOldConnection(session, s, state))
    return Try::kAgain;
  bool present = false;
  if (ReadMarker(session, s.marker, &present) != DbResult::kOk)
    return Try::kAgain;
  return present ? Try::kCommitted : Try::kNotCommitted;
}

Try OnClusterNode(DatabaseSession* session, Settlement* s, const NodeState& state) {
  if (!state.clusterReady)
    return Try::kAgain;
  bool present = false;
  if (dbQuery(session, "SET SESSION wsrep_sync_wait = 1") != DbResult::kOk ||
      ReadMarker(session, s->marker, &present) != DbResult::kOk)
    return Try::kAgain;
  if (present)
    return s->copyOutcomeLost ? Try::kGiveUp : Try::kCommitted;
  // Without waiting for a lock: a lock on the marker here means that the old transaction is still
  // open on this node.
  if (dbQuery(session, "SET STATEMENT innodb_lock_wait_timeout = 0 FOR " + s->marker.insertText) !=
      DbResult::kOk) {
    switch (static_cast<uint32_t>(session->problem.code)) {
      case kErrorDuplicateKey:
        return s->copyOutcomeLost ? Try::kGiveUp : Try::kCommitted;
      case kErrorLockWaitTimeout:
        EndOldConnection(session, *s, state);
        return Try::kAgain;
      default:
        return Try::kAgain;
    }
  }
  if (dbCommit(session) == DbResult::kOk)
    return Try::kNotCommitted;
  if (CommitAnswerLost(static_cast<uint32_t>(session->problem.code)))
    s->copyOutcomeLost = true;
  return Try::kAgain;
}

Try TryOnce(Settlement* s) {
  const ReconnectTarget& target = s->marker.target;
  ConnectionOptions options = target.options;
  const unsigned left = SecondsLeft(*s);
  const unsigned connectLimit = std::min(left, kMaxConnectSeconds);
  if (options.connectTimeoutSeconds == 0 || options.connectTimeoutSeconds > connectLimit)
    options.connectTimeoutSeconds = connectLimit;
  // No limit (absent or 0) or one beyond the deadline becomes the time left.
  for (std::optional<unsigned>* timeout :
       {&options.readTimeoutSeconds, &options.writeTimeoutSeconds})
    if (timeout->value_or(0) == 0 || **timeout > left)
      *timeout = left;

  DatabaseSession session;
  std::string password(target.password);
  const DbResult connected =
      dbConnect(&session, std::string(target.login), password, std::string(target.host),
                std::string(target.database), options);
  SecureWipeString(&password);
  if (connected != DbResult::kOk)
    return Try::kAgain;
  NodeState state;
  if (ReadNodeState(&session, &state) != DbResult::kOk)
    return Try::kAgain;
  return state.cluster ? OnClusterNode(&session, s, state) : OnServer(&session, *s, state);
}

}  // namespace

bool CommitAnswerLost(uint32_t error) {
  return error == kErrorServerLost || error == kErrorServerGone;
}

bool RestartedSince(uint64_t uptimeSeconds, int64_t sinceConnectMs) {
  // Uptime is rounded down: up to a second short of the truth.
  return sinceConnectMs >= 0 && (uptimeSeconds + 1) * 1000 <= static_cast<uint64_t>(sinceConnectMs);
}

CommitOutcome SettleLostCommit(const OutcomeMarker& marker) {
  Settlement s{.marker = marker,
               .deadline = Clock::now() + std::chrono::seconds(marker.deadlineSeconds)};
  for (bool first = true; Clock::now() < s.deadline; first = false) {
    if (!first)
      SleepMilliseconds(kPauseMs);
    switch (TryOnce(&s)) {
      case Try::kCommitted:
        return CommitOutcome::kCommitted;
      case Try::kNotCommitted:
        return CommitOutcome::kNotCommitted;
      case Try::kGiveUp:
        return CommitOutcome::kUnknown;
      case Try::kAgain:
        break;
    }
  }
  return CommitOutcome::kUnknown;
}

}  // namespace veldrano
