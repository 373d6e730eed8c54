#include "admin/purge_outcomes_command.h"

#include <cstdint>
#include <string>

#include "admin/run_arguments.h"
#include "db/client_handles.h"
#include "db/database_session.h"
#include "run/outcome_purge.h"
#include "run/run_environment.h"
#include "run/run_plan.h"

namespace veldrano {
namespace {

int Fail(const AdminStreams& streams, const std::string& reason) {
  std::fprintf(streams.err, "veldrano-admin: purge-outcomes: %s\n", reason.c_str());
  return kAdminExitFailure;
}

std::string DbReason(const DatabaseSession& session) {
  return std::to_string(session.problem.code) + " (" + session.problem.message + ")";
}

}  // namespace

int RunPurgeOutcomesCommand(const AdminArgs& givenArgs, const AdminStreams& streams) {
  AdminArgs args = givenArgs;
  RunEnvironment environment = ReadRunEnvironment();
  if (const std::string problem = TakeOptionFileOptions(&args, &environment); !problem.empty())
    return AdminUsageError(streams, "purge-outcomes: " + problem);
  if (args.size() != 1)
    return AdminUsageError(streams, "purge-outcomes takes SETTINGS-FILE");

  RunPlan plan;
  LoadRunConfiguration(environment, &plan.configuration);
  for (const std::string& warning : plan.configuration.warnings)
    std::fprintf(streams.err, "%s\n", warning.c_str());
  const ClientConfiguration& configuration = plan.configuration;
  if (configuration.outcomeTable.empty())
    return Fail(streams, "no outcome-table is set in the option files");
  ReadPlanSettings(std::string(args[0]), &plan);
  if (plan.settingsProblem.failed()) {
    return Fail(streams, "cannot read the settings file " + std::string(args[0]) + ": " +
                             plan.settingsProblem.message);
  }
  if (plan.emptyLogin.failed()) {
    WipePassword(&plan);
    return Fail(streams, "LOGIN in the settings file is empty");
  }

  const ClientLibrary clientLibrary;
  DatabaseSession session;
  const DbResult connected = dbConnect(&session, plan.settings.login, plan.settings.password,
                                       plan.settings.host, kDatabaseName, configuration.connection);
  WipePassword(&plan);
  if (connected != DbResult::kOk) {
    if (!session.refusal.empty())
      std::fprintf(streams.err, "veldrano-admin: %s\n", session.refusal.c_str());
    return Fail(streams, "cannot connect: dbConnect_Status: " + DbReason(session));
  }

  const std::string table = QuoteTableName(configuration.outcomeTable);
  const unsigned days = configuration.outcomeRetentionDays;
  uint64_t total = 0;
  uint64_t deleted = 0;
  DbResult result;
  // Until a batch deletes fewer rows than it may: then none old enough are left.
  do {
    result = PurgeOutcomeBatch(&session, table, days, kPurgeOutcomesBatch, &deleted);
    total += deleted;
  } while (result == DbResult::kOk && deleted == kPurgeOutcomesBatch);
  std::fprintf(streams.out, "deleted %s outcome marker(s) older than %u day(s) from %s\n",
               std::to_string(total).c_str(), days, table.c_str());
  const std::string reason = DbReason(session);
  dbClose(&session);
  if (result != DbResult::kOk)
    return Fail(streams, "deleting from " + table + " failed: " + reason);
  return kAdminExitOk;
}

}  // namespace veldrano
