// Peak memory of statement assembly from a ~10 MB statement file.
//
//   statement_peak_memory
//
// Writes the statement file into a fresh directory under $TMPDIR or /tmp (line
// by line, so writing it takes little memory), then assembles the wanted section once
// with GetIniValues and prints, as key=value lines: the file's size, the
// statement's size, the process's peak resident set before and after the
// assembly (getrusage), the growth, and the growth divided by the file size.
// The growth is what assembly itself needed at its peak; the bound is 3 times
// the file's size. Exit status 0 when the statement was assembled whole.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "scaling_files.h"
#include "statement/statement_reader.h"

namespace {

long PeakResidentKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  using namespace veldrano::bench;
  const std::string directory = MakeTemporaryDirectory("veldrano-peak-");
  if (directory.empty() || chdir(directory.c_str()) != 0) {
    std::perror("statement_peak_memory: temporary directory");
    return 1;
  }
  const std::string fileName = std::string("VELDRANO.") + kBenchDbSystem + ".INI";
  StatementFileFacts facts;
  bool ok = WriteStatementFile(".", 10 * 1000 * 1000, &facts);
  if (ok) {
    const long before = PeakResidentKilobytes();
    std::string statementText;
    ok = !veldrano::GetIniValues(kWantedSection, kBenchDbSystem, &statementText).failed() &&
         statementText.size() == facts.statementBytes;
    const long after = PeakResidentKilobytes();
    const double growth = static_cast<double>(after - before) * 1024.0;
    std::printf("file_bytes=%zu\nstatement_bytes=%zu\n", facts.fileBytes, facts.statementBytes);
    std::printf("peak_rss_before_kb=%ld\npeak_rss_after_kb=%ld\n", before, after);
    std::printf("growth_bytes=%.0f\ngrowth_per_file_byte=%.2f\n", growth,
                growth / static_cast<double>(facts.fileBytes));
  }
  if (!ok) {
    std::fputs("statement_peak_memory: the statement was not assembled whole\n", stderr);
  }
  std::remove(fileName.c_str());
  if (chdir("/") != 0 || rmdir(directory.c_str()) != 0) {
    std::perror("statement_peak_memory: removing the temporary directory");
  }
  return ok ? 0 : 1;
}
