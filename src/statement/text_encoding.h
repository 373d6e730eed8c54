// The encodings of the statement text and of the parameter values, and their conversion to the
// UTF-8 the connection speaks.
//
// Statement files and values come from Windows programs as often as not: their bytes are UTF-8
// or Windows-1252. Each text is judged on its own: pure ASCII is left alone; otherwise, unless
// the operator declared an encoding, valid UTF-8 is UTF-8 and anything else is Windows-1252.
// Windows-1252 is read as the server's latin1 reads it: the printable characters of 0x80-0x9F
// where the code page has them, and the five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) as the control characters of the same number. So every byte is a Windows-1252
// character, and a text declared UTF-8 is the only one that can hold invalid bytes. No byte is
// ever replaced by another character.
#ifndef VELDRANO_STATEMENT_TEXT_ENCODING_H_
#define VELDRANO_STATEMENT_TEXT_ENCODING_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

// What the operator declares: the encoding of statement files and values.
enum class TextEncoding { kAuto, kUtf8, kCp1252 };

// What one text was found to be.
enum class JudgedEncoding { kAscii, kUtf8, kCp1252 };

struct TextJudgement {
  JudgedEncoding encoding = JudgedEncoding::kAscii;
  // Where the first byte invalid in the declared encoding stands; npos when there is none.
  std::size_t invalidAt = std::string_view::npos;

  bool valid() const { return invalidAt == std::string_view::npos; }
  // True when conversion changes the bytes (a Windows-1252 text with a byte of 0x80 or above).
  bool converts() const { return encoding == JudgedEncoding::kCp1252; }
};

// True when every byte is below 0x80.
bool IsAscii(std::string_view text);

// The position of the first byte that does not belong to a well-formed UTF-8 sequence (no
// overlong forms, no surrogates, nothing above U+10FFFF), or npos.
std::size_t FindInvalidUtf8(std::string_view text);

// Judges `text` as the top of this file says.
TextJudgement JudgeText(std::string_view text, TextEncoding declared);

// The UTF-8 form of the Windows-1252 text `text`.
std::string Cp1252ToUtf8(std::string_view text);

// Replaces *text by its UTF-8 form and returns its judgement. A text with bytes invalid in the
// declared encoding is left as it is (the judgement says where).
TextJudgement ConvertToUtf8(std::string* text, TextEncoding declared);

// The judgements of a run's texts: the assembled statement and each parameter value.
struct RunTextsJudgement {
  TextJudgement statement;
  std::vector<TextJudgement> parameters;

  bool valid() const;
  // True when a text holds a byte of 0x80 or above, whose escaping depends on the character set.
  bool anyNonAscii() const;
};

// Converts the statement and every value to UTF-8, each judged on its own; texts with invalid
// bytes are left as they are, and the judgement says so. `statementEncoding` is the declared
// encoding, or kUtf8 for a statement file whose byte-order mark made it UTF-8 already.
RunTextsJudgement ConvertRunTextsToUtf8(TextEncoding declared, TextEncoding statementEncoding,
                                        std::string* statement, std::span<std::string> parameters);

// "ASCII", "UTF-8" or "Windows-1252".
const char* EncodingName(JudgedEncoding encoding);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_TEXT_ENCODING_H_
