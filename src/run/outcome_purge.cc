/*
 * Builds and runs one purge batch. QuoteTableName turns a dotted name into backquoted parts for
 * the DELETE text. PurgeOutcomeBatch sends that DELETE and commits it, or on any failure rolls
 * back while keeping the failure's problem in the session.
 */
#include "run/outcome_purge.h"

namespace veldrano {

std::string QuoteTableName(std::string_view name) {
  std::string quoted = "`";
  for (const char c : name)
    quoted += c == '.' ? std::string("`.`") : std::string(1, c);
  return quoted + "`";
}

DbResult PurgeOutcomeBatch(DatabaseSession* session, std::string_view quotedTable,
                           unsigned retentionDays, unsigned batch, uint64_t* deleted) {
  *deleted = 0;
  const std::string text = "DELETE FROM " + std::string(quotedTable) +
                           " WHERE created < NOW() - INTERVAL " + std::to_string(retentionDays) +
                           " DAY ORDER BY created LIMIT " + std::to_string(batch);
  const UpdateResult result = dbUpdate(session, text);
  // kNoRowChanged still counts as success because no marker was old enough; the transaction is
  // committed all the same.
  if (result == UpdateResult::kRowsChanged || result == UpdateResult::kNoRowChanged) {
    const uint64_t rows = result == UpdateResult::kRowsChanged ? session->affectedRows : 0;
    // *deleted gets the count only when COMMIT succeeds, so a failed commit leaves it at 0.
    if (dbCommit(session) == DbResult::kOk) {
      *deleted = rows;
      return DbResult::kOk;
    }
  }
  // Keeps the failure's reason: the ROLLBACK's own outcome does not matter.
  const Problem problem = session->problem;
  dbRollback(session);
  session->problem = problem;
  return DbResult::kFailed;
}

}  // namespace veldrano
