// Reads a whole regular file, for the option-file reader and the statement-file reader: the
// platform's side of opening and reading them (regular_file_posix.cc, regular_file_windows.cc).
//
// Only regular files are read. Opening never waits: a FIFO or device named by mistake is refused
// instead of stalling the run. Nothing here throws or prints.
#ifndef VELDRANO_SETTINGS_REGULAR_FILE_H_
#define VELDRANO_SETTINGS_REGULAR_FILE_H_

#include <cstddef>
#include <string>

namespace veldrano {

enum class RegularFileStatus { kLoaded, kMissing, kFailed };

// Reads the file at `path` whole into *bytes. kMissing: the file, or a directory on its path,
// does not exist. kFailed: it is no regular file, it is larger than `maxBytes`, or opening or
// reading it failed. Either way *reason then says why (the system's text for an error) and
// *bytes is wiped and empty, since a partly read option file may hold a password.
RegularFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* bytes,
                                  std::string* reason);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_REGULAR_FILE_H_
