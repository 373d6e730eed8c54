// veldrano-admin purge-outcomes [--defaults-file=FILE | --no-defaults] SETTINGS-FILE: deletes the
// outcome markers older than `outcome-retention` days from `outcome-table` (run/outcome_purge.h),
// connected as a run with SETTINGS-FILE in this environment would be (the same settings file,
// option files and environment), in batches of kPurgeOutcomesBatch rows, each committed on its
// own so that no batch holds many locks for long. Meant for a daily timer, so that runs need not
// delete markers themselves.
//
// Output: "deleted N outcome marker(s) older than D day(s) from `db`.`table`". The option files'
// warnings go to the error stream, as veldrano writes them.
//
// Exit status 0 when every marker old enough is gone; 1, with the reason on the error stream
// (and how many were deleted before a failed batch on the output), when the settings file cannot
// be read, its LOGIN is empty, no outcome-table is set, the connection fails or a batch fails;
// 2 for a wrong command line.
#ifndef VELDRANO_ADMIN_PURGE_OUTCOMES_COMMAND_H_
#define VELDRANO_ADMIN_PURGE_OUTCOMES_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

inline constexpr unsigned kPurgeOutcomesBatch = 10000;

int RunPurgeOutcomesCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_PURGE_OUTCOMES_COMMAND_H_
