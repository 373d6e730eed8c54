// veldrano-admin print-defaults [--defaults-file=FILE | --no-defaults]: the client configuration
// a run of veldrano (or check, preview) in this environment takes from the option files and the
// environment, read as a run reads it (see run/client_configuration.h):
//
//   option files: FILE, FILE ... | none      every file read, includes included, in order
//   KEY=VALUE (FILE:LINE)                   one line per key in effect, as check's "option:"
//                                           lines (a password never shows its value)
//   KEY=VALUE (default)                     connect-timeout, retries and text-encoding when
//                                           nothing set them
//
// The warnings about the files go to the error stream, as veldrano writes them. Exit status 0,
// or 2 for a wrong command line.
#ifndef VELDRANO_ADMIN_PRINT_DEFAULTS_COMMAND_H_
#define VELDRANO_ADMIN_PRINT_DEFAULTS_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunPrintDefaultsCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_PRINT_DEFAULTS_COMMAND_H_
