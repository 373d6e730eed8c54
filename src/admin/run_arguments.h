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
#include "run/run_plan.h"

namespace veldrano {

// Takes the leading option-file options off *args and applies them to *environment. Returns ""
// or, for wrong usage, what is wrong ("unknown option --x").
std::string TakeOptionFileOptions(AdminArgs* args, RunEnvironment* environment);

// For the commands that look at a run (check, preview): takes the option-file options and the
// run's arguments from `args` and builds the run plan with its warnings into *plan. Returns 0, or
// kAdminExitUsage after reporting a wrong command line (`usage`: "check takes SECTION ...").
int PlanFromArguments(AdminArgs args, const AdminStreams& streams, std::string_view command,
                      std::string_view usage, RunPlan* plan);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_RUN_ARGUMENTS_H_
