// The four connection values the run takes from the settings file.
//
// FillConnectionSettings serves one lookup per value, by key alone (empty section, number 0), for
// NET8, LOGIN, PASS and DB_SYSTEM, in one pass over the file, and copies each decrypted value
// whole. A value that is not found is empty.
#ifndef VELDRANO_SETTINGS_CONNECTION_SETTINGS_H_
#define VELDRANO_SETTINGS_CONNECTION_SETTINGS_H_

#include <array>
#include <string>

#include "settings/settings_reader.h"

namespace veldrano {

struct ConnectionSettings {
  std::string host;      // key NET8
  std::string login;     // key LOGIN
  std::string password;  // key PASS
  std::string dbSystem;  // key DB_SYSTEM
};

// The keys looked up; index i of `lookups` below belongs to kConnectionSettingKeys[i].
inline constexpr std::array<const char*, 4> kConnectionSettingKeys = {"NET8", "LOGIN", "PASS",
                                                                      "DB_SYSTEM"};

// Fills *settings from the settings file at `settingsPath`. Returns no problem, or the one that
// kept the file from being read, as LookupSetting (the four values are then empty). When `lookups`
// is not null it receives each lookup with the record it took, so a caller can say where each value
// came from; their record values are wiped (the values are in *settings).
Problem FillConnectionSettings(const std::string& settingsPath, ConnectionSettings* settings,
                               std::array<SettingLookup, 4>* lookups = nullptr);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_CONNECTION_SETTINGS_H_
