#include "admin/preview_command.h"

#include <string>

#include "admin/run_arguments.h"
#include "db/client_handles.h"
#include "run/exit_codes.h"
#include "run/offline_quoting.h"
#include "run/run_plan.h"
#include "statement/parameter_substitution.h"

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

int RunPreviewCommand(const AdminArgs& args, const AdminStreams& streams) {
  RunPlan plan;
  if (const int status = PlanFromArguments(args, streams, "preview",
                                           "preview takes SECTION FILE [PARAMETER...]", &plan);
      status != 0) {
    return status;
  }
  WipePassword(&plan);
  if (plan.settingsProblem.failed()) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: warning: cannot read %s: %s; DB_SYSTEM is empty\n",
                 plan.commandLine.settingsPath.c_str(), plan.settingsProblem.message.c_str());
  }
  for (const std::string& warning : plan.configuration.warnings) {
    std::fprintf(streams.err, "%s\n", warning.c_str());
  }
  if (plan.statementProblem.failed()) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: no statement: %s; veldrano would end with exit code "
                 "%d\n",
                 plan.statementProblem.message.c_str(), kExitNoStatement);
    return kAdminExitNoStatement;
  }

  const PreparedTexts& texts = plan.texts;
  PrintJudgement(streams, "statement", texts.judgement.statement);
  for (size_t i = 0; i < texts.judgement.parameters.size(); ++i) {
    PrintJudgement(streams, "value " + std::to_string(i + 1), texts.judgement.parameters[i]);
  }
  for (const std::string& warning : plan.statementWarnings) {
    std::fprintf(streams.err, "veldrano-admin: preview: warning: %s\n", warning.c_str());
  }

  const ClientLibrary clientLibrary;
  const OfflineQuoting quoting;
  std::string statement = texts.statement;
  SubstituteParameters(texts.values, quoting, &statement);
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
