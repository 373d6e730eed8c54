// peak_rss REPORT PROGRAM [ARGUMENT]...
//
// Runs PROGRAM and writes "<wait status> <peak resident set in KiB>" of it to REPORT. A test
// cannot measure a child it forks itself: the forked copy of the test process counts toward the
// child's peak. This launcher is small, so its own child's peak is the program's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3)
    return 125;
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
    return 126;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr)
    return 126;
  std::fprintf(report, "%d %ld\n", status, usage.ru_maxrss);
  return std::fclose(report) == 0 ? 0 : 126;
}
