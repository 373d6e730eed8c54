// The platform's side of writing a settings file (write_settings_command.h): creating a private
// file, finding the file a replacement goes to, giving the new file what the old one had, making
// its content durable and putting it in place of the old one. In file_replace_posix.cc and
// file_replace_windows.cc.
//
// Files are opened as file descriptors for binary writing (no line-end translation). Functions
// that fail return -1 with errno set, or an errno value; nothing here prints.
#ifndef VELDRANO_ADMIN_FILE_REPLACE_H_
#define VELDRANO_ADMIN_FILE_REPLACE_H_

#include <string>

namespace veldrano {

// Makes a write beyond the process's file size limit (POSIX: `ulimit -f`) fail with EFBIG, to be
// handled like a full disk, instead of ending the program by SIGXFSZ halfway through a file.
// Windows: nothing to do.
void FailWritesBeyondSizeLimit();

// Creates `path` for writing, failing with EEXIST when it exists already. POSIX: mode 0600, not
// inherited by child processes. Windows: the permissions the directory passes on. Returns the
// descriptor or -1.
int CreateNewFile(const std::string& path);

// Creates a new file like CreateNewFile, its name made from *pathTemplate by replacing the
// trailing "XXXXXX" (which it must have) so that no other file has it; *pathTemplate then holds
// the name. Returns the descriptor or -1.
int CreateTemporaryFile(std::string* pathTemplate);

// The file that a replacement of a path goes to, and what the new file takes over from it.
struct ReplaceTarget {
  // The path itself, or (POSIX) the regular file a symbolic link at the path leads to, so that
  // the link stays a link.
  std::string path;
  bool viaLink = false;  // the path is a symbolic link
  bool exists = false;
  // POSIX: the existing file's owner, group and permission bits. Windows: unused (the
  // replacement keeps the old file's security descriptor).
  unsigned owner = 0;
  unsigned group = 0;
  unsigned mode = 0600;
};

// Finds the file that `path` names. Returns 0 with *target filled (exists false when there is no
// file), or an errno value, or -1 with *refusal saying, path first, why the path is no file to
// replace ("P is not a regular file"; "P: the symbolic link changed while it was followed").
// POSIX: a symbolic link is followed only when no other user could have planted or redirected
// it: it belongs to the caller or root, and its directory and its target's directory each belong
// to the caller or root and are writable by neither group nor others; otherwise *refusal names
// the condition ("P: the symbolic link belongs to user N, neither the caller nor root"; "P: the
// symbolic link is in D, which other users can write"; "P: the symbolic link leads to T in D,
// which belongs to user N").
int FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* refusal);

// Gives the open new file `fd` the owner and group of the existing target (POSIX; the owner
// first, since a change of owner clears the set-id bits). Returns 0 or an errno value.
int TakeOverOwner(int fd, const ReplaceTarget& target);

// Sets the open file's permission bits to `mode` (POSIX: the umask may have narrowed them;
// Windows: nothing to do) and makes its content durable on the disk. Returns 0 or an errno value.
int SetModeAndSync(int fd, unsigned mode);

// Puts the closed file `replacement` in place of `path` in one step, so that readers of `path` see
// the old file or the new one, never a mix. POSIX: rename(). Windows: ReplaceFileW, which keeps
// the old file's security descriptor and attributes, or MoveFileExW when there is no old file.
// Returns 0 or an errno value.
int ReplaceWith(const std::string& path, const std::string& replacement);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_FILE_REPLACE_H_
