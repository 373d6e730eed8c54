// Finds one record of a settings file and decrypts its value.
//
// A settings file is text (read as described in text_lines.h) made of
// two-line records with no header: lines 1 and 2 form the first record,
// 3 and 4 the second, and so on; a blank line counts like any other.
//
//   section line:  A;SECTION;...        (SECTION between the first two ';')
//   entry line:    NUMBER;KEY;VALUE\n   (VALUE: an encrypted value text)
//
// Existing settings files are read with fixed reading limits and a field
// extraction whose odd outcomes they may rely on; both are reproduced here
// exactly (see the field rules in settings_reader.cc).
// Lines are zero-terminated texts: a NUL byte ends a line's text for the
// field extraction, while the bytes after it still count toward the limits.
#ifndef VELDRANO_SETTINGS_SETTINGS_READER_H_
#define VELDRANO_SETTINGS_SETTINGS_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/problem.h"
#include "settings/text_lines.h"

namespace veldrano {

// The fixed key under which settings values are encrypted.
inline constexpr std::string_view kSettingsValueKey = "VANDREK";

// Room for a section line and for an entry line, the line feed included. A
// longer line is split and its rest read as the next line, which shifts the
// pairing of every later line.
inline constexpr size_t kSectionLineRoom = 199;
inline constexpr size_t kEntryLineRoom = 399;

struct SettingsRecord {
  int32_t number = 0;
  std::string section;
  std::string key;
  std::string value;

  bool operator==(const SettingsRecord&) const = default;
};

// Which record a lookup took and which of its fields matched.
struct TakenRecord {
  int64_t pair = 0;  // the record's position among the file's pairs of lines, from 1; 0: none
  bool bySection = false;
  bool byKey = false;
  bool byNumber = false;

  bool operator==(const TakenRecord&) const = default;
};

// One lookup: what is wanted, and what was found.
struct SettingLookup {
  SettingLookup() = default;
  SettingLookup(std::string_view section, std::string_view key, int32_t number)
      : wantedSection(section), wantedKey(key), wantedNumber(number) {}

  std::string_view wantedSection;
  std::string_view wantedKey;
  int32_t wantedNumber = 0;

  // The record taken, its value decrypted with kSettingsValueKey and cut at the first zero byte;
  // cleared (number 0, texts empty) when none was taken.
  SettingsRecord record;
  TakenRecord taken;
};

// Serves every lookup in `lookups` in one pass over the settings file at `settingsPath`, which
// is opened once, so that all values come from the same file even while it is being replaced.
// The file is streamed, not read whole: a huge or hostile file costs no more memory than a line.
// A record is taken by a lookup when its section equals `wantedSection`, OR its key equals
// `wantedKey`, OR its number equals `wantedNumber` (texts compared byte by byte); each lookup
// takes the first such record, exactly as if it had read the file alone, and reading stops once
// every lookup has taken one. The values are decrypted with one key schedule. Returns no problem,
// or the one that kept the file from being read (missing, unreadable, a directory, a read
// error): its code the errno, its message the system's reason alone; the caller names the file. The
// lookups then hold cleared records, as for a file without a matching record. Nothing is printed.
Problem LookupSetting(const std::string& settingsPath, std::span<SettingLookup> lookups);

// LookupSetting over the bytes of `source` instead of a file.
void LookupSettingIn(ByteSource* source, std::span<SettingLookup> lookups);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_SETTINGS_READER_H_
