#include "run_files.h"

#include "settings_file_text.h"

namespace veldrano::test_support {

std::string WriteRunFiles(const ScratchDir& dir, const RunFiles& files) {
  if (files.statementFile) {
    dir.Write("VELDRANO." + files.dbSystem + ".INI", *files.statementFile);
  }
  return dir.Write("KD.INI",
                   SettingsFileText(files.host, files.login, files.password, files.dbSystem));
}

EnvironmentChanges OnlyOptionFile(const std::string& home, const std::string& optionFile) {
  return {{"HOME", home},
          {"VELDRANO_DEFAULTS_FILE", optionFile},
          {"VELDRANO_DEFAULTS_EXTRA_FILE", std::nullopt},
          {"MYSQL_UNIX_PORT", std::nullopt},
          {"MYSQL_TCP_PORT", std::nullopt}};
}

}  // namespace veldrano::test_support
