// Makes the assembled statement ready to run: first without the database, then on the run's
// connection.
//
// PrepareTexts (no connection): values that no placeholder can take are set aside (they have no
// effect; statement/parameter_substitution.h says which); the statement text and every other
// value are converted to UTF-8, each judged on its own (statement/text_encoding.h). A text with
// bytes invalid in the declared encoding refuses the statement with 1366 (the server's "incorrect
// string value"); nothing is sent.
//
// PrepareOnConnection: when any text holds a byte of 0x80 or above, the server is made to parse
// utf8mb4 (one "SET NAMES"), since the escaping of such bytes depends on the character set the
// server parses in, whatever its configuration set for the connection; an all-ASCII run sends
// nothing more. Then the values go into the placeholders, escaped by the connection. It refuses
// the statement with 1115 when the server would not parse utf8mb4 (its "unknown character set");
// with 1235 when a value holding "*/" or "/*" would stand in a versioned comment (/*!NNNNN ...
// */), which the server may skip, so the value could end it (the server's "not supported yet";
// see parameter_substitution.h); or with the server's or library's number when the SQL mode,
// asked for a placeholder inside "...", could not be learned. Nothing is sent then.
//
// A refusal is a Problem whose code is the number the run reports as its statement's error and
// whose message says why, for the run log and operators.
#ifndef VELDRANO_RUN_STATEMENT_PREPARATION_H_
#define VELDRANO_RUN_STATEMENT_PREPARATION_H_

#include <string>
#include <vector>

#include "db/database_session.h"
#include "settings/problem.h"
#include "statement/text_encoding.h"

namespace veldrano {

inline constexpr int kIncorrectStringValue = 1366;
inline constexpr int kUnknownCharacterSet = 1115;
inline constexpr int kValueInVersionedComment = 1235;

// The run's texts before the connection: converted, judged, unreachable values emptied.
struct PreparedTexts {
  std::string statement;            // converted to UTF-8, placeholders still in it
  std::vector<std::string> values;  // converted; values no placeholder can take are empty
  std::vector<bool> reachable;      // per value: can a placeholder take it
  RunTextsJudgement judgement;      // of the statement and each reachable value
  Problem refusal;                  // 1366 when a text is invalid in the declared encoding
};

// `statementUnicodeMarked`: the statement file's byte-order mark made its text UTF-8 already.
PreparedTexts PrepareTexts(TextEncoding declared, bool statementUnicodeMarked,
                           const std::string& statementText,
                           const std::vector<std::string>& parameters);

// Sets *statementText to the statement ready to run on `session`, or returns the refusal.
// REQUIRES: dbConnect on `session` succeeded; !texts.refusal.failed().
Problem PrepareOnConnection(DatabaseSession* session, const PreparedTexts& texts,
                            std::string* statementText);

}  // namespace veldrano

#endif  // VELDRANO_RUN_STATEMENT_PREPARATION_H_
