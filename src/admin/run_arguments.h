// The arguments of the operator commands that do part of a run (check, preview) or show its
// configuration (print-defaults).
//
// Option-file options come first, as with the client programs, and only these:
//   --defaults-file=FILE   read only FILE (it must exist), as VELDRANO_DEFAULTS_FILE does
//   --no-defaults          read no option file (MYSQL_UNIX_PORT and MYSQL_TCP_PORT still apply)
// "--" ends them. Any other argument starting with "--" before the first one that does not is
// wrong usage; the rest (SECTION SETTINGS-FILE [PARAMETER...]) are the run's arguments, split as
// a run splits them (run/run_arguments.h).
#ifndef VELDRANO_ADMIN_RUN_ARGUMENTS_H_
#define VELDRANO_ADMIN_RUN_ARGUMENTS_H_

#include <string>

#include "admin/admin_command.h"
#include "run/run_environment.h"

namespace veldrano {

// Takes the leading option-file options off *args and applies them to *environment. Returns ""
// or, for wrong usage, what is wrong ("unknown option --x").
std::string TakeOptionFileOptions(AdminArgs* args, RunEnvironment* environment);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_RUN_ARGUMENTS_H_
