// Preloaded into veldrano by executable_test: appends one line to the file named by
// VELDRANO_LIBRARY_START_NOTE whenever the program starts the client library, then starts it.
// Observes the library's start only; everything else is the real library.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int mysql_server_init(int argc, char** argv, char** groups) {
  if (const char* note = std::getenv("VELDRANO_LIBRARY_START_NOTE")) {
    const int fd = open(note, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = write(fd, "started\n", 8);
      close(fd);
    }
  }
  using Start = int (*)(int, char**, char**);
  const auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "mysql_server_init"));
  return start != nullptr ? start(argc, argv, groups) : 1;
}
