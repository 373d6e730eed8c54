#include "admin/settings_file_builder.h"

#include <map>
#include <string>
#include <utility>

#include "settings/blowfish.h"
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

int Refuse(size_t lineNumber, std::string_view reason, std::string* error) {
  *error = "line " + std::to_string(lineNumber) + ": ";
  error->append(reason);
  return 0;
}

}  // namespace

int BuildSettingsFile(std::string_view input, std::string* fileText, int* recordCount,
                      std::string* error) {
  std::string text;
  std::map<std::string, size_t, std::less<>> keyLines;
  BlowfishContext context;
  int records = 0;
  size_t lineNumber = 0;
  while (!input.empty()) {
    ++lineNumber;
    const size_t lineEnd = input.find('\n');
    std::string_view line = input.substr(0, lineEnd);
    input.remove_prefix(lineEnd == std::string_view::npos ? input.size() : lineEnd + 1);
    if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r') {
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
    ++records;
    const std::string number = std::to_string(records);
    const std::string hex = EncryptValue(value, kSettingsValueKey, &context);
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
  *fileText = std::move(text);
  *recordCount = records;
  return 1;
}

}  // namespace veldrano
