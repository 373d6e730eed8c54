// veldrano-admin write-settings [--force] FILE: reads KEY=VALUE lines from
// the input stream and writes them as a settings file (see
// settings_file_builder.h for the format and what is refused).
//
// The file is created with mode 0600. Without --force an existing FILE is
// never touched (it is created with O_CREAT|O_EXCL, and removed again if
// writing fails). With --force the new content goes to a temporary file
// beside FILE, which then replaces FILE in one step (file_replace.h), so readers see either the
// old or the new file.
#ifndef VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_
#define VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunWriteSettingsCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_
