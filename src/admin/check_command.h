// veldrano-admin check SECTION SETTINGS-FILE [PARAMETER...]: everything a run of
// `veldrano SECTION SETTINGS-FILE PARAMETER...` in the working directory does, but the statement
// and its COMMIT, reported one finding a line on the output:
//
//   settings file: PATH
//   settings: KEY VALUE from record N (lines A-B; found by its key | taken NOT by its key ...)
//   option files: FILE, FILE ... | none
//   option: KEY=VALUE (FILE:LINE)            one per key that took effect
//   connection: server VERSION, account USER@HOST, TLS VERSION CIPHER | not encrypted,
//               character set NAME
//   statement file: FILE, section 'S': N line(s)
//   statement: TEXT                          as it would run, values escaped by the connection
//   warning: TEXT                            see statement/statement_warnings.h
//   explain: table T, access TYPE, estimated rows N     one per row of the server's plan
//   warning: ... / call: ...                 what a run would do (admin/check_hazards.h)
//   result: a run would end with exit code N (REASON)   (admin/check_findings.h)
//
// A finding that keeps a run from going through says why (e.g. "connection: failed:
// dbConnect_Status: 1045 (Access denied ...)", "statement file: ...: No such file or directory").
// The password is never shown. Nothing is changed on the server: the connection is closed without
// COMMIT, and the statement is only explained, never run. A CALL, which the server cannot
// explain, is checked for its procedure and the EXECUTE right instead; any other statement the
// server refuses to explain it would refuse to run ("explain: the server refuses the statement:
// ...").
//
// Exit status 0 when a run would go through, 1 when it would not (or, with --strict, when
// anything was warned about), 2 for a wrong command line.
//
// --strict, --json, --defaults-file=FILE or --no-defaults may come before SECTION
// (admin/run_arguments.h); --json prints one JSON object instead of the lines.
#ifndef VELDRANO_ADMIN_CHECK_COMMAND_H_
#define VELDRANO_ADMIN_CHECK_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunCheckCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_CHECK_COMMAND_H_
