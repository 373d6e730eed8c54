// Appends lines to a run log through the run log's sink, as concurrent runs of veldrano do; the
// stage that starts several of these at once then checks that every line arrived whole.
//
//   log_append_check LOG WRITER COUNT
//
// Line N (from 1) of writer W reads "writer W line N " followed by dots up to 120 characters and
// a line feed. Exit status 0 when every append succeeded, 1 at the first that failed (its reason
// on standard error), 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/run_log_sink.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: log_append_check LOG WRITER COUNT\n");
    return 2;
  }
  const std::string log = argv[1];
  const std::string writer = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  for (long n = 1; n <= count; ++n) {
    std::string line = "writer " + writer + " line " + std::to_string(n) + " ";
    line.append(line.size() < 120 ? 120 - line.size() : 0, '.');
    line += '\n';
    if (const std::string problem = veldrano::AppendLogLine(log, line); !problem.empty()) {
      std::fprintf(stderr, "log_append_check: line %ld: %s\n", n, problem.c_str());
      return 1;
    }
  }
  return 0;
}
