// Where the client programs of this platform look for option files: the platform's side of
// OptionFileLocations (option_files.h), in option_file_locations_posix.cc and
// option_file_locations_windows.cc.
//
// POSIX, in reading order:
//   /etc/my.cnf, /etc/mysql/my.cnf, $MARIADB_HOME/my.cnf (or $MYSQL_HOME/my.cnf when
//   MARIADB_HOME is unset), the extra file, $HOME/.my.cnf
// Windows, in reading order, each directory giving "my.ini" and then "my.cnf":
//   the system's Windows directory, the Windows directory (when they differ), C:\, the directory
//   of the executable, %MARIADB_HOME% (or %MYSQL_HOME%); then the extra file. There is no file in
//   the user's home directory, as with the client library on Windows.
#ifndef VELDRANO_SETTINGS_OPTION_FILE_LOCATIONS_H_
#define VELDRANO_SETTINGS_OPTION_FILE_LOCATIONS_H_

#include <vector>

#include "settings/option_files.h"

namespace veldrano {

// The standard files of this platform and the extra file, in reading order; a path may appear
// twice (OptionFileLocations keeps its later place only).
std::vector<OptionFileLocation> StandardOptionFileLocations(
    const OptionFileEnvironment& environment);

// Fills the parts of `environment` that come from the system rather than from variables: on
// Windows its directories and the executable's directory; nothing elsewhere.
void ReadSystemDirectories(OptionFileEnvironment* environment);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_OPTION_FILE_LOCATIONS_H_
