#include "admin/show_settings_command.h"

#include <array>
#include <string>

#include "admin/settings_report.h"
#include "run/exit_codes.h"
#include "run/run_plan.h"
#include "settings/secure_wipe.h"
#include "statement/statement_reader.h"

namespace veldrano {

int RunShowSettingsCommand(const AdminArgs& args, const AdminStreams& streams) {
  if (args.size() != 1) {
    return AdminUsageError(streams, "show-settings takes exactly one FILE");
  }
  const std::string path(args[0]);
  RunPlan plan;
  ReadPlanSettings(path, &plan);
  ConnectionSettings& settings = plan.settings;
  const std::array<SettingLookup, 4>& lookups = plan.lookups;
  if (plan.settingsProblem.failed()) {
    SecureWipeString(&settings.password);
    std::fprintf(streams.err,
                 "veldrano-admin: show-settings: cannot read %s: %s; veldrano would find four "
                 "empty values and refuse to connect (dbConnect_Status: %d)\n",
                 path.c_str(), plan.settingsProblem.message.c_str(), plan.emptyLogin.code);
    return kAdminExitFailure;
  }
  const std::string* const values[] = {&settings.host, &settings.login, &settings.password,
                                       &settings.dbSystem};
  constexpr const char* kFieldNames[] = {"host", "login", "password", "dbSystem"};

  std::fprintf(streams.out, "Settings file %s, as veldrano reads it:\n", path.c_str());
  for (size_t i = 0; i < kConnectionSettingKeys.size(); ++i) {
    const char* key = kConnectionSettingKeys[i];
    const std::string& value = *values[i];
    std::string shown;
    if (values[i] == &settings.password) {
      shown = value.empty() ? "(empty)" : "********";
    } else {
      shown = ShownText(value);
    }
    std::fprintf(streams.out, "%-10s %-9s %s\n", key, kFieldNames[i], shown.c_str());

    const SettingsRecord& record = lookups[i].record;
    const TakenRecord& taken = lookups[i].taken;
    if (taken.pair == 0) {
      std::fprintf(streams.out,
                   "           no record taken: none has key %s, an empty section or number 0; "
                   "the value is empty\n",
                   key);
    } else {
      std::fprintf(streams.out,
                   "           record %lld (lines %lld-%lld): number %d, section %s, key %s; %s\n",
                   static_cast<long long>(taken.pair), static_cast<long long>(2 * taken.pair - 1),
                   static_cast<long long>(2 * taken.pair), static_cast<int>(record.number),
                   ShownText(record.section).c_str(), ShownText(record.key).c_str(),
                   TakenReason(taken).c_str());
    }
  }
  if (plan.emptyLogin.failed()) {
    std::fprintf(streams.out,
                 "LOGIN is empty: veldrano will refuse to connect (dbConnect_Status: %d, exit "
                 "code %d)\n",
                 plan.emptyLogin.code, kExitConnectFailed);
  }
  std::fprintf(streams.out, "Statement file: %s (in the working directory of the run)\n",
               ShownText(StatementFileName(settings.dbSystem)).c_str());

  SecureWipeString(&settings.password);
  return kAdminExitOk;
}

}  // namespace veldrano
