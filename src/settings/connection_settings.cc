#include "settings/connection_settings.h"

#include "settings/secure_wipe.h"

namespace veldrano {

void FillConnectionSettings(const std::string& settingsPath, ConnectionSettings* settings,
                            std::array<SettingsRecord, 4>* records) {
  std::string* const targets[] = {&settings->host, &settings->login, &settings->password,
                                  &settings->dbSystem};
  SettingsRecord record;
  for (size_t i = 0; i < kConnectionSettingKeys.size(); ++i) {
    LookupSetting("", kConnectionSettingKeys[i], 0, settingsPath, &record);
    *targets[i] = record.value;
    if (records != nullptr) {
      (*records)[i] = record;
    }
    SecureWipeString(&record.value);
  }
}

}  // namespace veldrano
