#include <filesystem>

#include "settings/option_file_locations.h"

namespace veldrano {

std::vector<OptionFileLocation> StandardOptionFileLocations(
    const OptionFileEnvironment& environment) {
  namespace fs = std::filesystem;
  std::vector<OptionFileLocation> files = {{"/etc/my.cnf"}, {"/etc/mysql/my.cnf"}};
  const std::string& serverHome =
      environment.mariadbHome.empty() ? environment.mysqlHome : environment.mariadbHome;
  if (!serverHome.empty())
    files.push_back({(fs::path(serverHome) / "my.cnf").string()});
  if (!environment.extraFile.empty())
    files.push_back({environment.extraFile, true});
  if (!environment.home.empty())
    files.push_back({(fs::path(environment.home) / ".my.cnf").string()});
  return files;
}

void ReadSystemDirectories(OptionFileEnvironment*) {}

}  // namespace veldrano
