// Outcome markers: with `[veldrano] outcome-table` set, every run writes one row of its own into
// that table inside its transaction, so that a COMMIT whose answer was lost can be settled
// afterwards by looking for the row (commit_settlement.h).
//
// The marker is `INSERT INTO `db`.`table` (run_id) VALUES ('<32 hex digits>')`, sent before the
// statement in every attempt (a retried attempt follows a rollback, so the same id is free
// again). The id is 128 random bits. The table's name is checked when the configuration is read
// (letters, digits, '_' and '$', optionally "db.table") and always sent between backquotes.
//
// Markers are kept for `outcome-retention` days. Deleting older ones is `veldrano-admin
// purge-outcomes`'s job; only with `outcome-purge = on` does about one run in kPurgeOneIn delete
// them after its COMMIT succeeded, at most kPurgeBatch rows, in a transaction of its own whose
// errors are ignored (run/outcome_purge.h). Otherwise a run sends nothing but the INSERT more.
#ifndef VELDRANO_DRIVER_OUTCOME_MARKER_H_
#define VELDRANO_DRIVER_OUTCOME_MARKER_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection_options.h"
#include "db/database_session.h"
#include "run/outcome_purge.h"

namespace veldrano {

inline constexpr unsigned kPurgeOneIn = 100;
inline constexpr unsigned kPurgeBatch = 1000;

// Where the run's connection went, so that a second connection reaches the same server with the
// same account. The views must outlive the marker.
struct ReconnectTarget {
  std::string_view host;
  std::string_view login;
  std::string_view password;
  std::string_view database;
  ConnectionOptions options;
};

struct OutcomeMarker {
  std::string runId;       // 32 lower-case hex digits
  std::string table;       // quoted, ready for SQL
  std::string insertText;  // the marker's INSERT
  unsigned deadlineSeconds = 30;
  unsigned retentionDays = 7;
  bool purge = false;  // this run deletes old markers after its COMMIT
  // The run's connection: its thread id and when it was made.
  uint64_t threadId = 0;
  std::chrono::steady_clock::time_point connectedAt;
  ReconnectTarget target;
};

// A marker for the run whose connection is `session`, made `connectedAt`. `table` is the
// configured name (checked when it was read); `mayPurge` is `outcome-purge`.
OutcomeMarker MakeOutcomeMarker(std::string_view table, unsigned deadlineSeconds,
                                unsigned retentionDays, bool mayPurge,
                                const DatabaseSession& session,
                                std::chrono::steady_clock::time_point connectedAt,
                                const ReconnectTarget& target);

// Sends the marker's INSERT in the open transaction.
DbResult InsertOutcomeMarker(DatabaseSession* session, const OutcomeMarker& marker);

// When marker.purge is set: deletes markers older than the retention and commits; errors are
// ignored (a later run tries again).
void PurgeOldOutcomeMarkers(DatabaseSession* session, const OutcomeMarker& marker);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_OUTCOME_MARKER_H_
