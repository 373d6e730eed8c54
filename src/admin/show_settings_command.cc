#include "admin/show_settings_command.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "settings/settings_reader.h"
#include "settings/text_lines.h"
#include "statement/statement_reader.h"

namespace veldrano {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Walks the pairs of lines the way LookupSetting does, with the same reading
// rooms and field extraction, and returns the position (from 1) among the
// file's pairs of the record that a lookup by `key` (empty section, number 0)
// takes, or 0 when it takes none. The value is not decrypted here;
// FillConnectionSettings supplies it.
int FindTakenRecord(const std::string& path, std::string_view key) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) {
    return 0;
  }
  FileByteSource source(file.get());
  TextLineReader reader(&source);
  std::string sectionLine;
  std::string entryLine;
  std::string numberText;
  for (int ordinal = 1;; ++ordinal) {
    reader.ReadLine(kSectionLineRoom, &sectionLine);
    if (!reader.ReadLine(kEntryLineRoom, &entryLine)) {
      return 0;
    }
    SettingsRecord record;
    ExtractRecordFields(sectionLine.c_str(), entryLine.c_str(), &numberText, &record);
    if (record.section.empty() || record.key == key || record.number == 0) {
      return ordinal;
    }
  }
}

// `text` between single quotes, with a backslash before a backslash or quote
// and control bytes escaped, so that every byte shows.
std::string Shown(std::string_view text) {
  std::string shown = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\'':
        shown += "\\'";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          static constexpr char kDigits[] = "0123456789ABCDEF";
          shown += "\\x";
          shown += kDigits[byte >> 4];
          shown += kDigits[byte & 0x0F];
        } else {
          shown += c;
        }
    }
  }
  shown += "'";
  return shown;
}

// Why a lookup by `key` took `record`.
std::string Reason(const SettingsRecord& record, std::string_view key) {
  if (record.key == key) {
    return "found by its key";
  }
  const bool emptySection = record.section.empty();
  const bool numberZero = record.number == 0;
  std::string reason = "taken NOT by its key but because ";
  if (emptySection && numberZero) {
    reason += "its section is empty and its number reads as 0";
  } else if (emptySection) {
    reason += "its section is empty";
  } else {
    reason += "its number reads as 0";
  }
  return reason + " (every lookup takes such a record)";
}

// Explains why the file cannot serve as a settings file, or returns "".
std::string Unreadable(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) {
    return std::strerror(errno);
  }
  struct stat status;
  if (::fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    return std::strerror(EISDIR);
  }
  return "";
}

}  // namespace

int RunShowSettingsCommand(const AdminArgs& args, const AdminStreams& streams) {
  if (args.size() != 1) {
    return AdminUsageError(streams, "show-settings takes exactly one FILE");
  }
  const std::string path(args[0]);
  if (const std::string reason = Unreadable(path); !reason.empty()) {
    std::fprintf(streams.err,
                 "veldrano-admin: show-settings: cannot read %s: %s; veldrano would run with "
                 "four empty values\n",
                 path.c_str(), reason.c_str());
    return kAdminExitFailure;
  }

  ConnectionSettings settings;
  std::array<SettingsRecord, 4> records;
  FillConnectionSettings(path, &settings, &records);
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
      shown = Shown(value);
    }
    std::fprintf(streams.out, "%-10s %-9s %s\n", key, kFieldNames[i], shown.c_str());

    const int ordinal = FindTakenRecord(path, key);
    const SettingsRecord& record = records[i];
    if (ordinal == 0) {
      std::fprintf(streams.out,
                   "           no record taken: none has key %s, an empty section or number 0; "
                   "the value is empty\n",
                   key);
    } else {
      std::fprintf(
          streams.out, "           record %d (lines %d-%d): number %d, section %s, key %s; %s\n",
          ordinal, 2 * ordinal - 1, 2 * ordinal, static_cast<int>(record.number),
          Shown(record.section).c_str(), Shown(record.key).c_str(), Reason(record, key).c_str());
    }
  }
  std::fprintf(streams.out, "Statement file: %s (in the working directory of the run)\n",
               Shown(StatementFileName(settings.dbSystem)).c_str());

  SecureWipeString(&settings.password);
  for (SettingsRecord& record : records) {
    SecureWipeString(&record.value);
  }
  return kAdminExitOk;
}

}  // namespace veldrano
