// One run put together before the database: what veldrano executes, what `veldrano-admin preview`
// prints and what `veldrano-admin check` verifies on a real connection. Each of them reads this
// plan instead of deriving the rules again, so what an operator checks is what runs.
//
// BuildRunPlan reads, in this order, the settings file (the four values and where each came
// from), the client option files (the configuration and its warnings) and the statement file of
// the settings' DB_SYSTEM in the working directory (the statement of the section and where it
// came from), then prepares the texts (statement_preparation.h: which values a placeholder can
// take, each text's judgement, the 1366 refusal) and, when asked, the warnings about the
// statement. It sends nothing, starts no client library and prints nothing.
//
// How a run ends follows from the plan in this order; each step needs the ones before it:
//   1. LOGIN is empty (also when the settings file could not be read): the run ends before any
//      connection, as for a refused login (emptyLogin, code 1045);
//   2. the connection fails;
//   3. the section yields no statement (statementProblem);
//   4. a text is refused (texts.refusal, 1366), or the connection refuses the preparation
//      (statement_preparation.h: 1115 or the server's number);
//   5. the statement and its COMMIT run.
// The exit code of each step is in exit_codes.h.
#ifndef VELDRANO_RUN_RUN_PLAN_H_
#define VELDRANO_RUN_RUN_PLAN_H_

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "run/client_configuration.h"
#include "run/run_arguments.h"
#include "run/run_environment.h"
#include "run/statement_preparation.h"
#include "settings/connection_settings.h"
#include "settings/problem.h"
#include "statement/statement_reader.h"

namespace veldrano {

// The database the run connects to; it is no setting.
inline constexpr char kDatabaseName[] = "DEVAZOVI";

// The number an empty LOGIN is refused with: the server's for a refused login.
inline constexpr int kAccessDeniedError = 1045;

struct RunPlan {
  CommandLine commandLine;

  // The settings file. The password stays here until the connection is made; whoever is done
  // with it wipes it (WipePassword).
  ConnectionSettings settings;
  std::array<SettingLookup, 4> lookups;  // where each value came from (kConnectionSettingKeys)
  // The file could not be read (the system's reason; the four values are then empty).
  Problem settingsProblem;

  // The option files.
  ClientConfiguration configuration;
  std::vector<std::string> optionFilesRead;

  // Without a login the client library would log in as the operating-system user, which may be
  // the database's administrator: the run refuses as the server refuses an unknown account
  // (LoginProblem).
  Problem emptyLogin;

  // The statement and where it came from. `statement` is null only before BuildRunPlan.
  std::unique_ptr<SectionStatement> statement;
  Problem statementProblem;  // the section yields no statement

  // The texts as the run sends them, before the connection (empty when there is no statement).
  PreparedTexts texts;

  // Warnings about the statement for operators (statement/statement_warnings.h), when asked for.
  std::vector<std::string> statementWarnings;
};

struct PlanRequest {
  CommandLine commandLine;
  bool withWarnings = false;  // operators want them; a run does not spend the time
};

// The settings step of BuildRunPlan alone, for commands that look only at the settings file: fills
// settings, lookups, settingsProblem and emptyLogin from the file at `settingsPath`.
void ReadPlanSettings(const std::string& settingsPath, RunPlan* plan);

// REQUIRES: plan != nullptr.
void BuildRunPlan(const PlanRequest& request, const RunEnvironment& environment, RunPlan* plan);

// Wipes the plan's password.
void WipePassword(RunPlan* plan);

}  // namespace veldrano

#endif  // VELDRANO_RUN_RUN_PLAN_H_
