// Scaling cases: statement assembly from a ~10 MB statement file, the four
// connection lookups in a settings file of 100,000 records, and 99
// parameters put into a 1 MB statement. The files are written into a fresh
// temporary directory, which is also the working directory while the cases
// run (the statement file is looked up there), and removed at the end. The
// directory is made under $TMPDIR, or /tmp when that is not set.
//
// Bounds the cases are meant to meet on a small machine (2 cores): statement
// assembly under 0.2 s, the four lookups under 0.2 s, substitution under
// 0.1 s per iteration. bench/run checks them; the peak memory of statement
// assembly is measured by statement_peak_memory, in a process of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scaling_files.h"
#include "settings/connection_settings.h"
#include "statement/parameter_substitution.h"
#include "statement/sql_quoting.h"
#include "statement/statement_reader.h"
#include "statement/text_encoding.h"

namespace veldrano::bench {
namespace {

constexpr std::size_t kStatementFileBytes = 10 * 1000 * 1000;
constexpr std::size_t kSettingsRecords = 100000;
constexpr std::size_t kSubstitutedStatementBytes = 1000 * 1000;
constexpr char kSettingsFileName[] = "KD.INI";

StatementFileFacts statementFile;

// Escaping by the server's default rules (backslash escapes on), without a
// connection: the benchmark measures the substitution, not the client library.
class DefaultQuoting final : public SqlQuoting {
 public:
  std::string EscapeStringLiteral(std::string_view value, char quote) const override {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
      if (c == quote || c == '\\') {
        out.push_back('\\');
      }
      out.push_back(c);
    }
    return out;
  }
  bool BackslashEscapes() const override { return true; }
};

void BM_GetIniValues(benchmark::State& state) {
  std::string statementText;
  for (auto _ : state) {
    if (GetIniValues(kWantedSection, kBenchDbSystem, &statementText).failed() ||
        statementText.size() != statementFile.statementBytes) {
      state.SkipWithError("the wanted section was not assembled whole");
      break;
    }
    benchmark::DoNotOptimize(statementText.data());
  }
  state.counters["file_MB"] = static_cast<double>(statementFile.fileBytes) / 1e6;
  state.counters["statement_KB"] = static_cast<double>(statementFile.statementBytes) / 1e3;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(statementFile.fileBytes));
}
BENCHMARK(BM_GetIniValues)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillConnectionSettings(benchmark::State& state) {
  for (auto _ : state) {
    ConnectionSettings settings;
    FillConnectionSettings(kSettingsFileName, &settings);
    if (settings.dbSystem != kBenchDbSystem || settings.host != "localhost") {
      state.SkipWithError("the connection values were not found");
      break;
    }
    benchmark::DoNotOptimize(settings.password.data());
  }
  state.counters["records"] = static_cast<double>(kSettingsRecords);
}
BENCHMARK(BM_FillConnectionSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration substitutes into a fresh copy of the statement; the copy
// (one 1 MB memcpy) is included in the time.
void BM_SubstituteParameters(benchmark::State& state) {
  const std::string statement = MakeStatementWithPlaceholders(kSubstitutedStatementBytes);
  std::vector<std::string> parameters;
  for (int k = 1; k <= 99; ++k) {
    parameters.emplace_back("value-" + std::to_string(k) + "-O'Brien");
  }
  const DefaultQuoting quoting;
  for (auto _ : state) {
    std::string text = statement;
    SubstituteParameters(parameters, quoting, &text);
    if (text.find("$parm") != std::string::npos) {
      state.SkipWithError("a placeholder was left");
      break;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["statement_MB"] = static_cast<double>(statement.size()) / 1e6;
}
BENCHMARK(BM_SubstituteParameters)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10 MB Windows-1252 statement (every 16th byte above 0x7F, as German text has them) judged and
// converted to UTF-8.
void BM_ConvertCp1252(benchmark::State& state) {
  std::string text;
  text.reserve(kStatementFileBytes);
  constexpr std::string_view kLine =
      "UPDATE t SET note = 'gepr\xFC"
      "ft \x80 5' WHERE id = 1; ";
  while (text.size() < kStatementFileBytes) {
    text.append(kLine);
  }
  for (auto _ : state) {
    std::string converted = text;
    const TextJudgement judgement = ConvertToUtf8(&converted, TextEncoding::kAuto);
    if (judgement.encoding != JudgedEncoding::kCp1252) {
      state.SkipWithError("not judged Windows-1252");
      break;
    }
    benchmark::DoNotOptimize(converted.data());
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ConvertCp1252)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace veldrano::bench

int main(int argc, char** argv) {
  using namespace veldrano::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const std::string directory = MakeTemporaryDirectory("veldrano-scaling-");
  if (directory.empty() || chdir(directory.c_str()) != 0) {
    std::perror("veldrano_scaling: temporary directory");
    return 1;
  }
  const bool written = WriteStatementFile(".", kStatementFileBytes, &statementFile) &&
                       WriteSettingsFile(kSettingsFileName, kSettingsRecords);
  if (written) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    std::perror("veldrano_scaling: writing the input files");
  }
  benchmark::Shutdown();
  std::remove(kSettingsFileName);
  std::remove((std::string("VELDRANO.") + kBenchDbSystem + ".INI").c_str());
  if (chdir("/") != 0 || rmdir(directory.c_str()) != 0) {
    std::perror("veldrano_scaling: removing the temporary directory");
  }
  return written ? 0 : 1;
}
