// Turns KEY=VALUE lines into the text of a settings file in which every
// value is found by its key alone.
//
// Each input line is split at its first '='; the key is the text before it,
// the value everything after it, verbatim (blanks included). A carriage
// return right before the line feed, or at the very end of the input, is
// dropped (the last line's CR LF may have lost its LF). Empty lines and lines
// whose first character is '#' are skipped. Record k (from 1) is written as
//
//   k;SETTINGS;\n
//   k;KEY;HEX\n
//
// with HEX the value's encrypted value text: two semicolons in every line,
// a non-empty section and a non-zero number, so a lookup by key takes no
// record but the one with that key.
//
// Input the settings reader could not give back intact is refused: a line
// without '=', an empty key, a key holding ';' or a control character, a
// value holding a NUL byte (the plain text would end there), an entry line
// longer than the reader's 399-character room (it would be cut), a key that
// appears twice (the first would always win), and input without any record.
//
// Input that would give veldrano a file it cannot run with is refused too:
// a key holding a blank ("NET8 =x" names the key "NET8 "), one of the four
// connection keys NET8, LOGIN, PASS, DB_SYSTEM in another case (keys are
// matched exactly, so "net8" would never be read), any of the four missing,
// an empty LOGIN (veldrano never connects with one) or DB_SYSTEM (it names
// the statement file), and, unless OtherKeys::kAllow, any other key.
#ifndef VELDRANO_ADMIN_SETTINGS_FILE_BUILDER_H_
#define VELDRANO_ADMIN_SETTINGS_FILE_BUILDER_H_

#include <string>
#include <string_view>

namespace veldrano {

// Whether keys other than the four connection keys are written or refused.
enum class OtherKeys { kRefuse, kAllow };

// On success stores the file text in *fileText, the number of records in
// *recordCount, and returns 1. On refused input stores a one-line reason
// (naming the input line where there is one) in *error and returns 0.
int BuildSettingsFile(std::string_view input, OtherKeys otherKeys, std::string* fileText,
                      int* recordCount, std::string* error);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_SETTINGS_FILE_BUILDER_H_
