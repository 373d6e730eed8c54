#include "settings/problem.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace veldrano {

Problem FileProblem(std::string_view what, const std::string& path, int error) {
  std::string message(what);
  message += " " + path;
  // A relative path means nothing without the directory it was taken in.
  if (!std::filesystem::path(path).is_absolute()) {
    std::error_code ignored;
    const std::filesystem::path directory = std::filesystem::current_path(ignored);
    if (!directory.empty()) {
      message += " (working directory " + directory.string() + ")";
    }
  }
  message += ": ";
  message += std::strerror(error);
  return {error, std::move(message)};
}

}  // namespace veldrano
