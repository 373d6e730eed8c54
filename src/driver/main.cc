// veldrano: runs one SQL data-changing statement and commits it.
#include <cstdio>

#include "driver/out_of_memory.h"
#include "driver/program_help.h"
#include "driver/run_sequence.h"

int main(int argc, char** argv) {
  if (veldrano::AnswerHelpOrVersion(argc, argv, stdout))
    return 0;
  veldrano::InstallOutOfMemoryHandler();
  return veldrano::RunSequence(argc, argv, veldrano::ReadRunEnvironment(), stdout, stderr);
}
