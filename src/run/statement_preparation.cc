/*
 * Prepares the run's texts in two stages. PrepareTexts works without a connection: it empties
 * values no placeholder can reach, converts the statement and the values to UTF-8, and records a
 * 1366 refusal. PrepareOnConnection then works on the live session. It switches to utf8mb4 only
 * for non-ASCII texts, substitutes the values with the connection's escaping, and turns each
 * failure into a refusal number.
 */
#include "run/statement_preparation.h"

#include "run/connection_quoting.h"
#include "statement/parameter_substitution.h"

namespace veldrano {

PreparedTexts PrepareTexts(TextEncoding declared, bool statementUnicodeMarked,
                           const std::string& statementText,
                           const std::vector<std::string>& parameters) {
  PreparedTexts texts;
  texts.statement = statementText;
  texts.values = parameters;
  texts.reachable = ReachableValues(statementText, parameters);
  for (std::size_t i = 0; i < texts.values.size(); ++i) {
    if (!texts.reachable[i]) {
      // A value is emptied rather than removed, so each value stays at the index that reachable[i]
      // describes.
      texts.values[i].clear();
    }
  }
  texts.judgement =
      ConvertRunTextsToUtf8(declared, statementUnicodeMarked ? TextEncoding::kUtf8 : declared,
                            &texts.statement, texts.values);
  if (!texts.judgement.valid()) {
    texts.refusal = {kIncorrectStringValue,
                     "a text holds bytes that are not valid in the declared text-encoding; not "
                     "sent"};
  }
  return texts;
}

Problem PrepareOnConnection(DatabaseSession* session, const PreparedTexts& texts,
                            std::string* statementText) {
  // The && skips SET NAMES entirely for an all-ASCII run.
  if (texts.judgement.anyNonAscii() && dbUseConnectionCharacterSet(session) != DbResult::kOk) {
    return {kUnknownCharacterSet,
            "the server would not parse utf8mb4; the values' escaping cannot be vouched for"};
  }
  *statementText = texts.statement;
  const ConnectionQuoting quoting(session);
  const SubstitutionResult substituted = SubstituteParameters(texts.values, quoting, statementText);
  if (substituted == SubstitutionResult::kValueInVersionedComment) {
    return {kValueInVersionedComment,
            "a value holds */ or /* and its placeholder stands in a versioned comment, which the "
            "server may skip; not sent"};
  }
  if (substituted != SubstitutionResult::kDone) {
    // The failed question left its number; without one, say that the escaping is not vouched for.
    return {session->problem.code != 0 ? session->problem.code : kUnknownCharacterSet,
            "the SQL mode could not be learned for a placeholder inside \"...\""};
  }
  return {};
}

}  // namespace veldrano
