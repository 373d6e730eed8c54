// veldrano-admin write-settings [--force] [--allow-other-keys] FILE: reads
// KEY=VALUE lines from the input stream and writes them as a settings file
// (see settings_file_builder.h for the format and what is refused; other
// keys than the four connection keys only with --allow-other-keys).
//
// A read error on the input stream writes nothing and fails with the
// system's reason. Without --force an existing FILE is never touched: it is
// created with mode 0600 by O_CREAT|O_EXCL (so a symbolic link at FILE
// counts as existing and is not followed), and removed again if writing
// fails. With --force the new content goes to a temporary file beside the
// file replaced, which then replaces it in one step (file_replace.h), so
// readers see either the old or the new file. The new file keeps the owner,
// group and mode of the old one (a new one gets the caller's and 0600; on
// Windows the replacement keeps the old file's security descriptor); when
// they cannot be kept, nothing is replaced.
//
// A symbolic link at FILE is written through: the file it leads to is
// replaced, in its own directory, and the link stays as it is. Operators
// keep settings files in versioned directories with a link at the
// well-known path; replacing the link by a plain file would silently break
// that layout. The kernel follows the link (its protection against links
// planted in shared sticky directories applies); a link leading nowhere, or
// to anything but a regular file, is refused. (POSIX; on Windows FILE is
// replaced as it is.)
//
// When the input stream is a terminal, a line on the error stream says what the command waits
// for and how to end the input.
#ifndef VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_
#define VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunWriteSettingsCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_WRITE_SETTINGS_COMMAND_H_
