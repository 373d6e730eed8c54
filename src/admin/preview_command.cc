#include "admin/preview_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "admin/run_arguments.h"
#include "db/client_handles.h"
#include "db/offline_quoting.h"
#include "driver/run_environment.h"
#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "statement/parameter_substitution.h"
#include "statement/statement_reader.h"
#include "statement/statement_warnings.h"
#include "statement/text_encoding.h"

namespace veldrano {
namespace {

// How a non-ASCII text was judged, for the error stream.
void PrintJudgement(const AdminStreams& streams, const std::string& source,
                    const TextJudgement& judgement) {
  if (judgement.encoding == JudgedEncoding::kAscii || !judgement.valid()) {
    return;  // ASCII is sent as it is; invalid bytes get a warning of their own
  }
  std::fprintf(streams.err, "veldrano-admin: preview: %s: %s, %s\n", source.c_str(),
               EncodingName(judgement.encoding),
               judgement.converts() ? "converted to UTF-8" : "sent as it is");
}

}  // namespace

int RunPreviewCommand(const AdminArgs& givenArgs, const AdminStreams& streams) {
  AdminArgs args = givenArgs;
  RunEnvironment environment = ReadRunEnvironment();
  if (const std::string problem = TakeOptionFileOptions(&args, &environment); !problem.empty())
    return AdminUsageError(streams, "preview: " + problem);
  if (args.size() < 2) {
    return AdminUsageError(streams, "preview takes SECTION FILE [PARAMETER...]");
  }
  const std::string section(args[0]);
  const std::string settingsPath(args[1]);

  ConnectionSettings settings;
  if (const int error = FillConnectionSettings(settingsPath, &settings); error != 0) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: warning: cannot read %s: %s; DB_SYSTEM is empty\n",
                 settingsPath.c_str(), std::strerror(error));
  }
  SecureWipeString(&settings.password);
  ClientConfiguration configuration;
  LoadRunConfiguration(environment, &configuration);
  for (const std::string& warning : configuration.warnings) {
    std::fprintf(streams.err, "%s\n", warning.c_str());
  }

  const SectionStatement read(settings.dbSystem, section);
  if (!read.found()) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: no statement: %s; veldrano would end with exit code "
                 "3\n",
                 read.Problem().c_str());
    return kAdminExitNoStatement;
  }

  std::vector<std::string> parameters = RunParameters(args);
  std::string statement = read.text;
  const RunTextsJudgement judgement = ConvertRunTextsToUtf8(
      configuration.textEncoding,
      read.report.unicodeMarked ? TextEncoding::kUtf8 : configuration.textEncoding, &statement,
      parameters);
  PrintJudgement(streams, "statement", judgement.statement);
  for (size_t i = 0; i < judgement.parameters.size(); ++i) {
    PrintJudgement(streams, "value " + std::to_string(i + 1), judgement.parameters[i]);
  }
  for (const std::string& warning :
       StatementWarnings(read.file, section, read.text, parameters, judgement)) {
    std::fprintf(streams.err, "veldrano-admin: preview: warning: %s\n", warning.c_str());
  }

  const ClientLibrary clientLibrary;
  const OfflineQuoting quoting;
  SubstituteParameters(parameters, quoting, &statement);
  std::fwrite(statement.data(), 1, statement.size(), streams.out);
  std::fputc('\n', streams.out);
  if (quoting.changedValues() > 0) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: note: %d value(s) in quoted literals escaped without a "
                 "connection (mysql_escape_string: backslash escapes, utf8mb4); veldrano escapes "
                 "with its connection, which differs under NO_BACKSLASH_ESCAPES or ANSI_QUOTES\n",
                 quoting.changedValues());
  }
  return kAdminExitOk;
}

}  // namespace veldrano
