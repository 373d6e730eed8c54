// Deleting old outcome markers (the rows a run writes with `[veldrano] outcome-table`, see
// driver/outcome_marker.h): what `veldrano-admin purge-outcomes` does in batches, and what a
// run with `outcome-purge = on` does once now and then.
//
// A batch is `DELETE FROM <table> WHERE created < NOW() - INTERVAL <days> DAY ORDER BY created
// LIMIT <batch>`, oldest first so that the transaction stays short and its locks few, then
// COMMIT. A batch that fails is rolled back; the reason is in the session's problem.
#ifndef VELDRANO_RUN_OUTCOME_PURGE_H_
#define VELDRANO_RUN_OUTCOME_PURGE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "db/database_session.h"

namespace veldrano {

// `name` between backquotes, each part of "db.table" on its own.
// REQUIRES: name passed the configuration's check (run/client_configuration.h).
std::string QuoteTableName(std::string_view name);

// Deletes at most `batch` markers older than `retentionDays` days from `quotedTable` (as
// QuoteTableName gives it) and commits; *deleted receives how many were deleted (0 on failure).
// REQUIRES: session->connection is set, with automatic commit off (dbConnect), and no
// transaction of the caller's open in it.
DbResult PurgeOutcomeBatch(DatabaseSession* session, std::string_view quotedTable,
                           unsigned retentionDays, unsigned batch, uint64_t* deleted);

}  // namespace veldrano

#endif  // VELDRANO_RUN_OUTCOME_PURGE_H_
