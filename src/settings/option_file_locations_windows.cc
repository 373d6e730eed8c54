#include <windows.h>

#include <filesystem>

#include "settings/option_file_locations.h"

namespace veldrano {
namespace {

// What a directory query of the form `UINT Get...DirectoryA(LPSTR, UINT)` answers; "" when it
// fails. The first call asks for the length.
template <typename Query>
std::string DirectoryFrom(Query query) {
  const UINT needed = query(nullptr, 0);
  if (needed == 0)
    return "";
  std::string directory(needed, '\0');
  const UINT length = query(directory.data(), needed);
  if (length == 0 || length >= needed)
    return "";
  directory.resize(length);
  return directory;
}

// The directory of the running executable, or "".
std::string ExecutableDirectory() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return "";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut off: try again with more room
  }
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::vector<OptionFileLocation> StandardOptionFileLocations(
    const OptionFileEnvironment& environment) {
  namespace fs = std::filesystem;
  std::vector<std::string> directories = environment.windowsDirectories;
  directories.push_back("C:\\");
  if (!environment.programDirectory.empty())
    directories.push_back(environment.programDirectory);
  const std::string& serverHome =
      environment.mariadbHome.empty() ? environment.mysqlHome : environment.mariadbHome;
  if (!serverHome.empty())
    directories.push_back(serverHome);

  std::vector<OptionFileLocation> files;
  for (const std::string& directory : directories) {
    for (const char* name : {"my.ini", "my.cnf"})
      files.push_back({(fs::path(directory) / name).string()});
  }
  if (!environment.extraFile.empty())
    files.push_back({environment.extraFile, true});
  return files;
}

void ReadSystemDirectories(OptionFileEnvironment* environment) {
  // Usually one directory twice; OptionFileLocations reads a repeated path once.
  environment->windowsDirectories.clear();
  for (std::string directory :
       {DirectoryFrom(GetSystemWindowsDirectoryA), DirectoryFrom(GetWindowsDirectoryA)}) {
    if (!directory.empty())
      environment->windowsDirectories.push_back(std::move(directory));
  }
  environment->programDirectory = ExecutableDirectory();
}

}  // namespace veldrano
