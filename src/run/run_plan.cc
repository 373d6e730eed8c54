/*
 * Puts a run's plan together. ReadPlanSettings fills the settings and the empty-login refusal.
 * BuildRunPlan then adds the option-file configuration, the section's statement and the prepared
 * texts. WipePassword clears the password once a caller is done with it.
 */
#include "run/run_plan.h"

#include "settings/secure_wipe.h"
#include "statement/statement_warnings.h"

namespace veldrano {

void ReadPlanSettings(const std::string& settingsPath, RunPlan* plan) {
  plan->settingsProblem = FillConnectionSettings(settingsPath, &plan->settings, &plan->lookups);
  // This is cleared first, so a plan read again does not keep an old refusal once LOGIN is set.
  plan->emptyLogin = {};
  if (!plan->settings.login.empty()) {
    return;
  }
  // This also catches a file that was read but has no LOGIN key, or one with an empty value, since
  // a value not found is empty.
  plan->emptyLogin = {kAccessDeniedError, "LOGIN is empty: refused without connecting"};
  if (plan->settingsProblem.failed()) {
    // The real reason comes first: the login is empty because the file could not be read.
    plan->emptyLogin.message =
        plan->settingsProblem
            .Within("cannot read the settings file " + PathWhereTaken(settingsPath))
            .message +
        "; " + plan->emptyLogin.message;
  }
}

void BuildRunPlan(const PlanRequest& request, const RunEnvironment& environment, RunPlan* plan) {
  plan->commandLine = request.commandLine;
  ReadPlanSettings(plan->commandLine.settingsPath, plan);

  // This runs even when the settings file failed, so the configuration and the files read are
  // still in the plan.
  LoadRunConfiguration(environment, &plan->configuration, &plan->optionFilesRead);

  plan->statement =
      std::make_unique<SectionStatement>(plan->settings.dbSystem, plan->commandLine.sectionName);
  plan->statementProblem = plan->statement->Why();
  if (plan->statementProblem.failed()) {
    // With no statement, texts and statementWarnings are left untouched, so callers must check
    // statementProblem first.
    return;
  }
  plan->texts =
      PrepareTexts(plan->configuration.textEncoding, plan->statement->report.unicodeMarked,
                   plan->statement->text, plan->commandLine.parameters);
  if (request.withWarnings) {
    // This needs texts.judgement, so it can only come after PrepareTexts.
    plan->statementWarnings = StatementWarnings(
        plan->statement->file, plan->commandLine.sectionName, plan->statement->text,
        plan->commandLine.parameters, plan->texts.judgement);
  }
}

void WipePassword(RunPlan* plan) {
  SecureWipeString(&plan->settings.password);
}

}  // namespace veldrano
