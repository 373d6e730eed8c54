// Makes the assembled statement ready to run on the run's connection.
//
// In order: values that no placeholder can take are set aside (they have no effect); the
// statement text and every other value are converted to UTF-8, each judged on its own
// (statement/text_encoding.h); when any of them holds a byte of 0x80 or above, the server is made
// to parse utf8mb4 (one "SET NAMES"), since the escaping of such bytes depends on the character
// set the server parses in, whatever its configuration set for the connection; an all-ASCII run
// sends nothing more. Then the values go into the placeholders, escaped by the connection.
//
// A statement whose text cannot be vouched for is not run. PrepareStatement then returns the
// number the run reports as its statement's error:
//   1366  a text holds bytes invalid in the declared encoding (the server's "incorrect string
//         value"); nothing is sent;
//   1115  the server refused to parse utf8mb4 (its "unknown character set");
//   1235  a value holding "*/" or "/*" would stand in a versioned comment (/*!NNNNN ... */),
//         which the server may skip, so the value could end it (the server's "not supported
//         yet"; see parameter_substitution.h); nothing is sent;
//   the server's or library's number when the SQL mode, asked for a placeholder inside "...",
//         could not be learned.
#ifndef VELDRANO_DRIVER_STATEMENT_PREPARATION_H_
#define VELDRANO_DRIVER_STATEMENT_PREPARATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "db/database_session.h"
#include "statement/text_encoding.h"

namespace veldrano {

inline constexpr uint32_t kIncorrectStringValue = 1366;
inline constexpr uint32_t kUnknownCharacterSet = 1115;
inline constexpr uint32_t kValueInVersionedComment = 1235;

// A sentence for the run log saying why a statement was refused with `refusal`.
std::string RefusalMessage(uint32_t refusal);

// Returns 0 with *statementText ready to run, or the error number above. `parameters` are the
// command line's values in order; they are converted in place.
// REQUIRES: dbConnect on `session` succeeded.
// `statementUnicodeMarked`: the statement file's byte-order mark made its text UTF-8 already.
uint32_t PrepareStatement(DatabaseSession* session, TextEncoding declared,
                          bool statementUnicodeMarked, std::vector<std::string>* parameters,
                          std::string* statementText);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_STATEMENT_PREPARATION_H_
