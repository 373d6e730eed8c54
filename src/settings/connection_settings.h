// The four connection values the run takes from the settings file.
//
// FillConnectionSettings runs one lookup per value, by key alone (empty
// section, number 0), in the order NET8, LOGIN, PASS, DB_SYSTEM, and copies
// each decrypted value whole. A value that is not found is empty.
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

// The keys looked up, in lookup order; index i of `records` below belongs to
// kConnectionSettingKeys[i].
inline constexpr std::array<const char*, 4> kConnectionSettingKeys = {"NET8", "LOGIN", "PASS",
                                                                      "DB_SYSTEM"};

// Fills *settings from the settings file at `settingsPath`. When `records` is
// not null it receives the record each lookup took (cleared when none), so a
// caller can say where each value came from.
void FillConnectionSettings(const std::string& settingsPath, ConnectionSettings* settings,
                            std::array<SettingsRecord, 4>* records = nullptr);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_CONNECTION_SETTINGS_H_
