#include "admin/settings_file_builder.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

#include "settings/ascii.h"
#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano {
namespace {

constexpr std::string_view kSectionName = "SETTINGS";

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      return true;
    }
  }
  return false;
}

// The index of `key` in kConnectionSettingKeys, or -1.
int ConnectionKeyIndex(std::string_view key) {
  for (size_t i = 0; i < kConnectionSettingKeys.size(); ++i) {
    if (key == kConnectionSettingKeys[i]) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Why `key`, free of control characters and ';', cannot be written; empty
// when it can.
std::string KeyProblem(std::string_view key, OtherKeys otherKeys) {
  const std::string quoted = "'" + std::string(key) + "'";
  if (key.find(' ') != std::string_view::npos) {
    return "key " + quoted + " holds a blank (the key is all of the text up to the '=')";
  }
  if (ConnectionKeyIndex(key) >= 0) {
    return {};
  }
  for (const char* known : kConnectionSettingKeys) {
    if (EqualsIgnoringAsciiCase(key, known)) {
      return "key " + quoted + " must be written " + known + " (keys are matched exactly)";
    }
  }
  if (otherKeys == OtherKeys::kRefuse) {
    return "unknown key " + quoted +
           " (veldrano reads NET8, LOGIN, PASS and DB_SYSTEM; --allow-other-keys writes other "
           "keys too)";
  }
  return {};
}

// Why the connection key `key` cannot have `value`; empty when it can. An
// empty NET8 means the local server and an empty PASS no password, but
// veldrano never connects with an empty LOGIN, and DB_SYSTEM names the
// statement file.
std::string_view EmptyValueProblem(std::string_view key, std::string_view value) {
  if (!value.empty()) {
    return {};
  }
  if (key == "LOGIN") {
    return "LOGIN is empty (veldrano never connects with an empty login)";
  }
  if (key == "DB_SYSTEM") {
    return "DB_SYSTEM is empty (it names the statement file VELDRANO.<DB_SYSTEM>.INI)";
  }
  return {};
}

// The connection keys that no line gave, as "PASS, DB_SYSTEM"; empty when
// all four are there.
std::string MissingConnectionKeys(const std::array<bool, 4>& given) {
  std::string missing;
  for (size_t i = 0; i < given.size(); ++i) {
    if (!given[i]) {
      missing.append(missing.empty() ? "" : ", ").append(kConnectionSettingKeys[i]);
    }
  }
  return missing;
}

int Refuse(size_t lineNumber, std::string_view reason, std::string* error) {
  *error = "line " + std::to_string(lineNumber) + ": ";
  error->append(reason);
  return 0;
}

}  // namespace

int BuildSettingsFile(std::string_view input, OtherKeys otherKeys, std::string* fileText,
                      int* recordCount, std::string* error) {
  std::string text;
  std::array<bool, 4> given{};
  std::map<std::string, size_t, std::less<>> keyLines;
  const ValueCipher cipher(kSettingsValueKey);  // one key schedule for all values
  int records = 0;
  size_t lineNumber = 0;
  while (!input.empty()) {
    ++lineNumber;
    const size_t lineEnd = input.find('\n');
    std::string_view line = input.substr(0, lineEnd);
    input.remove_prefix(lineEnd == std::string_view::npos ? input.size() : lineEnd + 1);
    // A CR ends a line before its LF, and also at the end of the input, where a CR LF may have
    // lost its LF: a value never keeps a CR at its end.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return Refuse(lineNumber, "expected KEY=VALUE", error);
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key.empty()) {
      return Refuse(lineNumber, "empty key", error);
    }
    if (key.find(';') != std::string_view::npos || HasControlCharacter(key)) {
      return Refuse(lineNumber, "key must not hold ';' or control characters", error);
    }
    if (const std::string problem = KeyProblem(key, otherKeys); !problem.empty()) {
      return Refuse(lineNumber, problem, error);
    }
    if (value.find('\0') != std::string_view::npos) {
      return Refuse(lineNumber, "value must not hold a NUL byte", error);
    }
    const auto [previous, inserted] = keyLines.emplace(std::string(key), lineNumber);
    if (!inserted) {
      return Refuse(
          lineNumber,
          "key " + std::string(key) + " already given on line " + std::to_string(previous->second),
          error);
    }
    if (const int index = ConnectionKeyIndex(key); index >= 0) {
      given[static_cast<size_t>(index)] = true;
      if (const std::string_view problem = EmptyValueProblem(key, value); !problem.empty()) {
        return Refuse(lineNumber, problem, error);
      }
    }
    ++records;
    const std::string number = std::to_string(records);
    const std::string hex = cipher.Encrypt(value);
    const size_t entryLength = number.size() + 1 + key.size() + 1 + hex.size() + 1;
    if (entryLength > kEntryLineRoom) {
      // Each 8 bytes of plain text take 16 characters of the line.
      const size_t fixed = number.size() + key.size() + 3;
      const size_t maxPlain = fixed >= kEntryLineRoom ? 0 : (kEntryLineRoom - fixed) / 16 * 8;
      return Refuse(lineNumber,
                    "value of " + std::string(key) + " is too long for a settings line (at most " +
                        std::to_string(maxPlain) + " bytes with this key)",
                    error);
    }
    text.append(number).append(";").append(kSectionName).append(";\n");
    text.append(number).append(";").append(key).append(";").append(hex).append("\n");
  }
  if (records == 0) {
    *error = "no KEY=VALUE lines in the input";
    return 0;
  }
  if (const std::string missing = MissingConnectionKeys(given); !missing.empty()) {
    *error = "no line for " + missing + " (veldrano needs NET8, LOGIN, PASS and DB_SYSTEM)";
    return 0;
  }
  *fileText = std::move(text);
  *recordCount = records;
  return 1;
}

}  // namespace veldrano
