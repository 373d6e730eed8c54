// What a run takes from its process environment, read once at the start by main().
//
//   HOME, MARIADB_HOME, MYSQL_HOME   where the client option files are looked for
//   VELDRANO_DEFAULTS_FILE           the only option file to read (as --defaults-file)
//   VELDRANO_DEFAULTS_EXTRA_FILE     an option file read after the global ones (as
//                                    --defaults-extra-file)
//   MYSQL_UNIX_PORT, MYSQL_TCP_PORT  socket and port; they win over the option files
// and, on Windows, the Windows directories and the executable's directory (option files there).
//
// Everything below main() takes these values from this struct, so tests pass their own.
#ifndef VELDRANO_RUN_RUN_ENVIRONMENT_H_
#define VELDRANO_RUN_RUN_ENVIRONMENT_H_

#include <string>
#include <vector>

#include "run/client_configuration.h"
#include "settings/option_files.h"

namespace veldrano {

struct RunEnvironment {
  OptionFileEnvironment optionFiles;
  ConnectionEnvironment connection;
  bool readNoOptionFiles = false;  // veldrano-admin --no-defaults; veldrano reads them always
};

// The values above from the process and the system; an unset variable reads as empty.
RunEnvironment ReadRunEnvironment();

// The client configuration from the option files that `environment` names. When `filesRead` is
// not null it receives the files read, in order.
void LoadRunConfiguration(const RunEnvironment& environment, ClientConfiguration* configuration,
                          std::vector<std::string>* filesRead = nullptr);

}  // namespace veldrano

#endif  // VELDRANO_RUN_RUN_ENVIRONMENT_H_
