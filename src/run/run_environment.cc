/*
 * Gathers the process environment into a RunEnvironment, then turns it into the client
 * configuration. LoadRunConfiguration reads the option files the environment names and loads the
 * configuration from them and the connection variables. It also reports the files read and wipes
 * every setting value it read.
 */
#include "run/run_environment.h"

#include <cstdlib>
#include <string>

#include "settings/option_file_locations.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is unset and one set to the empty text both come out empty, so callers cannot
  // tell them apart.
  return value != nullptr ? value : "";
}

}  // namespace

RunEnvironment ReadRunEnvironment() {
  RunEnvironment environment;
  environment.optionFiles.home = Variable("HOME");
  environment.optionFiles.mariadbHome = Variable("MARIADB_HOME");
  environment.optionFiles.mysqlHome = Variable("MYSQL_HOME");
  environment.optionFiles.defaultsFile = Variable("VELDRANO_DEFAULTS_FILE");
  environment.optionFiles.extraFile = Variable("VELDRANO_DEFAULTS_EXTRA_FILE");
  ReadSystemDirectories(&environment.optionFiles);
  environment.connection.unixPort = Variable("MYSQL_UNIX_PORT");
  environment.connection.tcpPort = Variable("MYSQL_TCP_PORT");
  return environment;
}

void LoadRunConfiguration(const RunEnvironment& environment, ClientConfiguration* configuration,
                          std::vector<std::string>* filesRead) {
  OptionFileSet files =
      ReadOptionFiles(environment.readNoOptionFiles ? std::vector<OptionFileLocation>()
                                                    : OptionFileLocations(environment.optionFiles),
                      kClientOptionGroups);
  LoadClientConfiguration(files, environment.connection, configuration);
  if (filesRead != nullptr) {
    *filesRead = files.filesRead;
  }
  // The shared groups may hold passwords for other programs.
  for (OptionSetting& setting : files.settings) {
    // The wiping comes after LoadClientConfiguration and the copy of filesRead, which are the only
    // uses of files here.
    SecureWipeString(&setting.value);
  }
}

}  // namespace veldrano
