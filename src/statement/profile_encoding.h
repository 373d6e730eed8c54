// Byte-order marks of statement files.
//
// A statement file is sent to the server as its bytes; no character conversion takes place,
// except for what its byte-order mark asks for:
//   - no mark: the bytes unchanged;
//   - UTF-8 mark (EF BB BF): the mark removed, the rest unchanged;
//   - UTF-16 LE (FF FE) or BE (FE FF) mark: the rest decoded and returned as UTF-8 (the client
//     library's connection character set). An unpaired surrogate becomes U+FFFD; an odd last byte
//     is dropped.
#ifndef VELDRANO_STATEMENT_PROFILE_ENCODING_H_
#define VELDRANO_STATEMENT_PROFILE_ENCODING_H_

#include <string>

namespace veldrano {

// Replaces the raw file bytes in *bytes by the text to parse, as described above. Returns true
// when a byte-order mark said the text is Unicode: the text is UTF-8 then.
bool DecodeProfileBytes(std::string* bytes);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_PROFILE_ENCODING_H_
