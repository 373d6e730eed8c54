// The platform's side of writing a settings file (write_settings_command.h): creating a private
// file, making its content durable and putting a new file in place of an old one. In
// file_replace_posix.cc and file_replace_windows.cc.
//
// Files are opened as file descriptors for binary writing (no line-end translation). Functions
// that fail return -1 with errno set, or an errno value; nothing here prints.
#ifndef VELDRANO_ADMIN_FILE_REPLACE_H_
#define VELDRANO_ADMIN_FILE_REPLACE_H_

#include <string>

namespace veldrano {

// Creates `path` for writing, failing with EEXIST when it exists already. POSIX: mode 0600, not
// inherited by child processes. Windows: the permissions the directory passes on. Returns the
// descriptor or -1.
int CreateNewFile(const std::string& path);

// Creates a new file like CreateNewFile, its name made from *pathTemplate by replacing the
// trailing "XXXXXX" (which it must have) so that no other file has it; *pathTemplate then holds
// the name. Returns the descriptor or -1.
int CreateTemporaryFile(std::string* pathTemplate);

// Makes the open file `fd` private to its owner again (POSIX: mode 0600, which the umask may have
// narrowed; Windows: nothing to do) and its content durable on the disk. Returns 0 or an errno
// value.
int MakePrivateAndDurable(int fd);

// Puts the closed file `replacement` in place of `path` in one step, so that readers of `path` see
// the old file or the new one, never a mix. POSIX: rename(). Windows: ReplaceFileW, which keeps
// the old file's security descriptor and attributes, or MoveFileExW when there is no old file.
// Returns 0 or an errno value.
int ReplaceWith(const std::string& path, const std::string& replacement);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_FILE_REPLACE_H_
