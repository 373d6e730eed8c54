/*
 * Fills the four connection values with one LookupSetting pass, using the caller's lookup array or
 * a local one. It then copies each value into ConnectionSettings and wipes the copy left in its
 * lookup.
 */
#include "settings/connection_settings.h"

#include "settings/secure_wipe.h"

namespace veldrano {

Problem FillConnectionSettings(const std::string& settingsPath, ConnectionSettings* settings,
                               std::array<SettingLookup, 4>* lookups) {
  std::array<SettingLookup, 4> own;
  std::array<SettingLookup, 4>& used = lookups != nullptr ? *lookups : own;
  for (size_t i = 0; i < kConnectionSettingKeys.size(); ++i) {
    // Each lookup matches by key alone: an empty section and number 0.
    used[i] = SettingLookup("", kConnectionSettingKeys[i], 0);
  }
  Problem status = LookupSetting(settingsPath, used);
  std::string* const targets[] = {&settings->host, &settings->login, &settings->password,
                                  &settings->dbSystem};
  for (size_t i = 0; i < used.size(); ++i) {
    *targets[i] = used[i].record.value;
    SecureWipeString(&used[i].record.value);
  }
  return status;
}

}  // namespace veldrano
