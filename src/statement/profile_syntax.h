// Line syntax of statement files (profile files: [section] headers and key=value lines).
//
// Existing statement files were written for the platform's profile reader; the rules here are the
// ones those files rely on, each decided in this one place:
//   - Lines end at LF, CR LF or a lone CR; the last line needs no line end. A NUL byte does not
//     end a line, Ctrl-Z is an ordinary byte, a backslash is an ordinary character (no line
//     continuation).
//   - Blanks are space, tab, VT and FF. Lines that are empty or all blanks are skipped.
//   - A line whose first non-blank byte is ';' is a comment ('#' is not; a ';' later in a line is
//     text).
//   - A line whose first non-blank byte is '[' and that has a ']' later is a section header; the
//     name is the text between that '[' and the LAST ']', trimmed; text after it is ignored. A '['
//     without a later ']' makes an ordinary line.
//   - Any other line holding '=' is a key line: key before the first '=', value after it, both
//     trimmed. A line without '=' names a key that has no value.
//   - After trimming, a name or value ends at its first NUL byte.
//   - A value of two or more bytes whose first and last bytes are the same quote (" or ') loses
//     those two bytes and nothing else.
// This unit only splits text into lines; it owns nothing and returns views into the caller's text.
#ifndef VELDRANO_STATEMENT_PROFILE_SYNTAX_H_
#define VELDRANO_STATEMENT_PROFILE_SYNTAX_H_

#include <string_view>

#include "settings/ascii.h"

namespace veldrano {

// True for space, tab, VT (0x0B) and FF (0x0C).
bool IsProfileBlank(char c);

// `text` without leading and trailing blanks.
std::string_view TrimProfileBlanks(std::string_view text);

// `text` up to, not including, its first NUL byte.
std::string_view CutAtNul(std::string_view text);

// `text` without trailing blanks.
std::string_view TrimTrailingProfileBlanks(std::string_view text);

// Removes one pair of equal quotes (" or ') enclosing a value of two or more bytes.
std::string_view StripQuotePair(std::string_view value);

// Section and key names compare equal when they differ only in the case of ASCII letters A-Z;
// bytes from 0x80 up compare exactly (settings/ascii.h).
inline bool ProfileNamesEqual(std::string_view a, std::string_view b) {
  return EqualsIgnoringAsciiCase(a, b);
}

enum class ProfileLineKind {
  kSection,          // name: the section name
  kKey,              // name: the key; value: its value, quote pair removed
  kKeyWithoutValue,  // name: the key of a line without '='
};

struct ProfileLine {
  ProfileLineKind kind = ProfileLineKind::kSection;
  std::string_view name;
  std::string_view value;
  bool quotesRemoved = false;  // the value lost a quote pair
};

// Walks the headers and key lines of a profile text in order, skipping blank and comment lines.
// REQUIRES: the text outlives the reader and every ProfileLine it returned.
class ProfileLineReader {
 public:
  explicit ProfileLineReader(std::string_view text) : rest_(text) {}

  // Fills *line with the next header or key line; returns false at the end of the text.
  bool Next(ProfileLine* line);

 private:
  std::string_view rest_;
};

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_PROFILE_SYNTAX_H_
