#include "driver/outcome_marker.h"

#include <random>

#include "db/outcome_probe.h"

namespace veldrano {

std::string QuoteTableName(std::string_view name) {
  std::string quoted = "`";
  for (const char c : name)
    quoted += c == '.' ? std::string("`.`") : std::string(1, c);
  return quoted + "`";
}

OutcomeMarker MakeOutcomeMarker(std::string_view table, unsigned deadlineSeconds,
                                unsigned retentionDays, const DatabaseSession& session,
                                std::chrono::steady_clock::time_point connectedAt,
                                const ReconnectTarget& target) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::random_device entropy;
  OutcomeMarker marker;
  for (int word = 0; word < 4; ++word) {
    const uint32_t bits = entropy();
    for (int shift = 28; shift >= 0; shift -= 4)
      marker.runId += kHexDigits[(bits >> shift) & 0xf];
  }
  marker.table = QuoteTableName(table);
  marker.insertText = "INSERT INTO " + marker.table + " (run_id) VALUES ('" + marker.runId + "')";
  marker.deadlineSeconds = deadlineSeconds;
  marker.retentionDays = retentionDays;
  marker.purge = entropy() % kPurgeOneIn == 0;
  marker.threadId = dbConnectionId(session);
  marker.connectedAt = connectedAt;
  marker.target = target;
  return marker;
}

DbResult InsertOutcomeMarker(DatabaseSession* session, const OutcomeMarker& marker) {
  return dbQuery(session, marker.insertText);
}

void PurgeOldOutcomeMarkers(DatabaseSession* session, const OutcomeMarker& marker) {
  if (!marker.purge)
    return;
  // Oldest first and in batches, so that the transaction stays short and its locks few.
  const std::string text = "DELETE FROM " + marker.table + " WHERE created < NOW() - INTERVAL " +
                           std::to_string(marker.retentionDays) + " DAY ORDER BY created LIMIT " +
                           std::to_string(kPurgeBatch);
  if (dbQuery(session, text) == DbResult::kOk && dbCommit(session) == DbResult::kOk)
    return;
  dbRollback(session);
}

}  // namespace veldrano
