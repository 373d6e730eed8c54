// Large input files for the scaling benchmarks: a statement file and a
// settings file in which what the run looks for comes last, so reading them
// costs the whole file. The files are written line by line, so making them
// takes little memory of its own.
#ifndef VELDRANO_BENCH_SCALING_FILES_H_
#define VELDRANO_BENCH_SCALING_FILES_H_

#include <cstddef>
#include <string>

namespace veldrano::bench {

// The statement file's section that the benchmarks assemble; it is the last
// section of the file.
inline constexpr char kWantedSection[] = "WANTED";
// The database-system tag of the statement file: VELDRANO.BENCH.INI.
inline constexpr char kBenchDbSystem[] = "BENCH";

struct StatementFileFacts {
  std::size_t fileBytes = 0;
  // Length of the text GetIniValues assembles from kWantedSection.
  std::size_t statementBytes = 0;
};

// Writes "<directory>/VELDRANO.BENCH.INI" of at least `targetBytes`: filler
// sections of 40 lines each, then kWantedSection with SQL001 to SQL999, the
// values 80 to 500 characters long. Some values are exactly 80 or 240
// characters long, the lengths at which the statement reader's line buffer
// grows and reads a key again. Returns false when the file cannot be written.
bool WriteStatementFile(const std::string& directory, std::size_t targetBytes,
                        StatementFileFacts* facts);

// Writes a settings file of `records` two-line records at `path`: filler
// records that no connection lookup takes, then the four connection values
// (NET8, LOGIN, PASS, DB_SYSTEM) as the last four records. Returns false when
// the file cannot be written.
// REQUIRES: records >= 4.
bool WriteSettingsFile(const std::string& path, std::size_t records);

// Creates a fresh directory "<TMPDIR or /tmp>/<prefix>XXXXXX" and returns its
// path; an empty text when it cannot be created.
std::string MakeTemporaryDirectory(const std::string& prefix);

// A statement of about `bytes` bytes holding the placeholders $parm01 to
// $parm99 once each, spread evenly over it; every third one inside a quoted
// string literal.
std::string MakeStatementWithPlaceholders(std::size_t bytes);

}  // namespace veldrano::bench

#endif  // VELDRANO_BENCH_SCALING_FILES_H_
