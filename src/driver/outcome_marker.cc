#include "driver/outcome_marker.h"

#include <random>

#include "db/outcome_probe.h"

namespace veldrano {

OutcomeMarker MakeOutcomeMarker(std::string_view table, unsigned deadlineSeconds,
                                unsigned retentionDays, bool mayPurge,
                                const DatabaseSession& session,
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
  marker.purge = mayPurge && entropy() % kPurgeOneIn == 0;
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
  uint64_t deleted = 0;
  PurgeOutcomeBatch(session, marker.table, marker.retentionDays, kPurgeBatch, &deleted);
}

}  // namespace veldrano
