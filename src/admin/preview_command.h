// veldrano-admin preview SECTION FILE [PARAMETER...]: prints the statement
// that `veldrano SECTION FILE PARAMETER...` would send, without connecting.
// Read-only.
//
// Takes DB_SYSTEM from the settings file FILE as veldrano does, reads the
// lines of SECTION from ./VELDRANO.<DB_SYSTEM>.INI in the working directory
// (GetIniValues), and puts the parameters into their placeholders
// (SubstituteParameters); "/D" and "/d" are dropped and number no parameter,
// as in veldrano. Values that land in quoted literals are escaped without a
// connection (offline_quoting.h); when that happened, a note on the error
// stream says so.
//
// Output: the statement's bytes exactly as they would be sent (with the blank
// before every line and the one at the end), then one line feed that is not
// part of the statement.
//
// Exit status 0 with the statement; 3 (veldrano's own code for this case),
// with a message on the error stream and nothing on the output, when the
// section yields no statement. A settings file that cannot be read gives an
// empty DB_SYSTEM, as in veldrano, and a warning.
//
// --defaults-file=FILE or --no-defaults may come before SECTION (admin/run_arguments.h).
#ifndef VELDRANO_ADMIN_PREVIEW_COMMAND_H_
#define VELDRANO_ADMIN_PREVIEW_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunPreviewCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_PREVIEW_COMMAND_H_
