#include "driver/statement_preparation.h"

#include "db/connection_quoting.h"
#include "statement/parameter_substitution.h"

namespace veldrano {

uint32_t PrepareStatement(DatabaseSession* session, TextEncoding declared,
                          std::vector<std::string>* parameters, std::string* statementText) {
  const RunTextsJudgement judgement = ConvertRunTextsToUtf8(declared, statementText, *parameters);
  if (!judgement.valid()) {
    return kIncorrectStringValue;
  }
  if (judgement.anyNonAscii() && dbUseConnectionCharacterSet(session) != DbResult::kOk) {
    return kUnknownCharacterSet;
  }
  const ConnectionQuoting quoting(session);
  if (!SubstituteParameters(*parameters, quoting, statementText)) {
    // The failed question left its number; without one, say that the escaping is not vouched for.
    return session->lastErrorNumber != 0 ? session->lastErrorNumber : kUnknownCharacterSet;
  }
  return 0;
}

}  // namespace veldrano
