#include "settings/problem.h"

#include <filesystem>
#include <system_error>

namespace veldrano {

std::string PathWhereTaken(const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) {
    return path;
  }
  std::error_code ignored;
  const std::filesystem::path directory = std::filesystem::current_path(ignored);
  return directory.empty() ? path : path + " (working directory " + directory.string() + ")";
}

}  // namespace veldrano
