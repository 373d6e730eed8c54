// The parameters veldrano would take from the arguments an operator command was given for a run
// (SECTION SETTINGS-FILE [PARAMETER...]): "/D" and "/d" dropped and numbering no parameter.
#ifndef VELDRANO_ADMIN_RUN_ARGUMENTS_H_
#define VELDRANO_ADMIN_RUN_ARGUMENTS_H_

#include <string>
#include <vector>

#include "admin/admin_command.h"

namespace veldrano {

// REQUIRES: args.size() >= 2.
std::vector<std::string> RunParameters(const AdminArgs& args);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_RUN_ARGUMENTS_H_
