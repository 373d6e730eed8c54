#include "driver/statement_preparation.h"

#include "db/connection_quoting.h"
#include "statement/parameter_substitution.h"

namespace veldrano {

std::string RefusalMessage(uint32_t refusal) {
  switch (refusal) {
    case kIncorrectStringValue:
      return "a text holds bytes that are not valid in the declared text-encoding; not sent";
    case kUnknownCharacterSet:
      return "the server would not parse utf8mb4; the values' escaping cannot be vouched for";
    case kValueInVersionedComment:
      return "a value holds */ or /* and its placeholder stands in a versioned comment, which "
             "the server may skip; not sent";
    default:
      return "the SQL mode could not be learned for a placeholder inside \"...\"";
  }
}

namespace {

// Clears the values that no placeholder can take (their placeholder stands neither in the
// statement nor in any value, or their position is beyond 99): they have no effect, so they are
// neither judged nor converted, and cannot refuse a run or cost it a round trip.
void ClearUnreachableValues(const std::string& statementText,
                            std::vector<std::string>* parameters) {
  std::vector<bool> reachable(parameters->size(), false);
  for (std::size_t k = 1; k <= parameters->size() && k <= kLastPlaceholderPosition; ++k) {
    const std::string placeholder = PlaceholderFor(k);
    reachable[k - 1] = statementText.find(placeholder) != std::string::npos;
    for (std::size_t i = 0; i < parameters->size() && !reachable[k - 1]; ++i) {
      reachable[k - 1] = (*parameters)[i].find(placeholder) != std::string::npos;
    }
  }
  for (std::size_t i = 0; i < parameters->size(); ++i) {
    if (!reachable[i]) {
      (*parameters)[i].clear();
    }
  }
}

}  // namespace

uint32_t PrepareStatement(DatabaseSession* session, TextEncoding declared,
                          bool statementUnicodeMarked, std::vector<std::string>* parameters,
                          std::string* statementText) {
  ClearUnreachableValues(*statementText, parameters);
  const RunTextsJudgement judgement =
      ConvertRunTextsToUtf8(declared, statementUnicodeMarked ? TextEncoding::kUtf8 : declared,
                            statementText, *parameters);
  if (!judgement.valid()) {
    return kIncorrectStringValue;
  }
  if (judgement.anyNonAscii() && dbUseConnectionCharacterSet(session) != DbResult::kOk) {
    return kUnknownCharacterSet;
  }
  const ConnectionQuoting quoting(session);
  const SubstitutionResult substituted = SubstituteParameters(*parameters, quoting, statementText);
  if (substituted == SubstitutionResult::kValueInVersionedComment) {
    return kValueInVersionedComment;
  }
  if (substituted != SubstitutionResult::kDone) {
    // The failed question left its number; without one, say that the escaping is not vouched for.
    return session->lastErrorNumber != 0 ? session->lastErrorNumber : kUnknownCharacterSet;
  }
  return 0;
}

}  // namespace veldrano
