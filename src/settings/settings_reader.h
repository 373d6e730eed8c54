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
// exactly (see LookupSetting and the field rules in settings_reader.cc).
// Lines are zero-terminated texts: a NUL byte ends a line's text for the
// field extraction, while the bytes after it still count toward the limits.
#ifndef VELDRANO_SETTINGS_SETTINGS_READER_H_
#define VELDRANO_SETTINGS_SETTINGS_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Returns the position of the n-th occurrence of `character` in `text`
// counting from position 0; the position of its last occurrence when it
// occurs at least once but fewer than n times; -1 when it does not occur.
// REQUIRES: n >= 1.
std::ptrdiff_t FindNthChar(std::string_view text, char character, int n);

// Replaces *destination with a stretch of `source`: `length` characters from
// `start` when length > 0 (fewer when the source ends first), the rest of the
// source from `start` when length == 0. A negative length leaves
// *destination unchanged. A start outside the source copies nothing.
void CopySubstring(std::string_view source, std::ptrdiff_t start, std::ptrdiff_t length,
                   std::string* destination);

// Reads a record number: leading white space skipped, an optional sign, then
// decimal digits up to the first other character; 0 when no digit follows.
// A number beyond the 32-bit range saturates at INT32_MIN / INT32_MAX.
int32_t ReadRecordNumber(std::string_view numberText);

// Extracts the fields of one record from its two lines' texts (each up to
// its first NUL byte) into *record, whose fields the caller has cleared; a
// field that receives nothing keeps its content. `numberText` carries over
// from record to record within one lookup: an entry line without any
// semicolon leaves it unchanged. See settings_reader.cc for the outcomes.
void ExtractRecordFields(std::string_view sectionLine, std::string_view entryLine,
                         std::string* numberText, SettingsRecord* record);

// Looks up the first record taken from the settings file at `settingsPath`
// and leaves it in *record, its value decrypted with kSettingsValueKey and
// cut at the first zero byte. A record is taken when its section equals
// `wantedSection`, OR its key equals `wantedKey`, OR its number equals
// `wantedNumber` (texts compared byte by byte); the first record taken ends
// the search and the rest of the file is not read. When no record is taken,
// or the file cannot be read (missing, unreadable, a directory), *record is
// cleared: number 0, texts empty. Nothing is printed.
void LookupSetting(std::string_view wantedSection, std::string_view wantedKey, int32_t wantedNumber,
                   const std::string& settingsPath, SettingsRecord* record);

// LookupSetting over the bytes of `source` instead of a file.
void LookupSettingIn(ByteSource* source, std::string_view wantedSection, std::string_view wantedKey,
                     int32_t wantedNumber, SettingsRecord* record);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_SETTINGS_READER_H_
