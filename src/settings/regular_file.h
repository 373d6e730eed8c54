// Reads a whole regular file, for the option-file reader and the statement-file reader: the
// platform's side of opening and reading them (regular_file_posix.cc, regular_file_windows.cc).
//
// Only regular files are read. Opening never waits: a FIFO or device named by mistake is refused
// instead of stalling the run. A file read also gives its identity, which tells two names of one
// file apart from two files without resolving the names. Nothing here throws or prints.
#ifndef VELDRANO_SETTINGS_REGULAR_FILE_H_
#define VELDRANO_SETTINGS_REGULAR_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace veldrano {

enum class RegularFileStatus { kLoaded, kMissing, kFailed };

// Which file an open file is, whatever name (link, relative path, hard link) it was opened by:
// the device and inode on POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;
};

// Reads the file at `path` whole into *bytes and sets *identity (when not null) to the identity
// of the file read. kMissing: the file, or a directory on its path, does not exist. kFailed: it
// is no regular file, it is larger than `maxBytes`, or opening or reading it failed. Either way
// *reason then says why (the system's text for an error) and *bytes is wiped and empty, since a
// partly read option file may hold a password.
RegularFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* bytes,
                                  std::string* reason, FileIdentity* identity = nullptr);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_REGULAR_FILE_H_
