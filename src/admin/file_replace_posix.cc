#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "admin/file_replace.h"

namespace veldrano {

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

int CreateTemporaryFile(std::string* pathTemplate) {
  return ::mkstemp(pathTemplate->data());
}

int MakePrivateAndDurable(int fd) {
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fsync(fd) != 0) {
    return errno;
  }
  return 0;
}

int ReplaceWith(const std::string& path, const std::string& replacement) {
  return std::rename(replacement.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace veldrano
