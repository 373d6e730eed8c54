#include "statement/statement_warnings.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "statement/parameter_substitution.h"
#include "statement/profile_syntax.h"
#include "statement/sql_context.h"
#include "statement/statement_reader.h"

namespace veldrano {
namespace {

// The line number of a key named "SQL" and digits (any case, as the reader matches names).
std::optional<int> LineNumberOf(std::string_view key) {
  if (key.size() < 4 || !ProfileNamesEqual(key.substr(0, 3), "SQL") || key.size() > 12) {
    return std::nullopt;
  }
  int number = 0;
  for (char c : key.substr(3)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + (c - '0');
  }
  return number;
}

void NumberingWarnings(const ProfileFile& file, std::string_view section,
                       std::vector<std::string>* warnings) {
  // The first key the statement does not reach.
  int end = 1;
  std::string_view line;
  while (end <= kLastLineNumber && file.Find(section, StatementKeyName(end), &line) &&
         !line.empty()) {
    ++end;
  }
  int laterKey = 0;
  int beyond = 0;
  for (std::string_view key : file.KeysWithValues(section)) {
    const std::optional<int> number = LineNumberOf(key);
    if (!number || !file.Find(section, key, &line) || line.empty()) {
      continue;
    }
    if (*number > kLastLineNumber) {
      beyond = std::max(beyond, *number);
    } else if (*number > end) {
      laterKey = std::max(laterKey, *number);
    }
  }
  if (laterKey != 0) {
    warnings->push_back("the statement ends at " + StatementKeyName(end) +
                        ", which is missing or empty, but the section goes on to " +
                        StatementKeyName(laterKey) + ": those lines are not part of the statement");
  }
  if (beyond != 0) {
    warnings->push_back("the section has keys beyond SQL999 (up to " + StatementKeyName(beyond) +
                        "): a statement that goes on in SQL1000 is not run at all");
  }
}

// True when a placeholder of `line` stands outside any quoted literal or identifier of the line:
// a line that lost its outer quotes may still quote its placeholders inside ('$parm01').
bool HasPlaceholderInCode(std::string_view line) {
  for (std::size_t at = line.find("$parm"); at != std::string_view::npos;
       at = line.find("$parm", at + 1)) {
    if (SqlContextAt(line, at, true).context == SqlContext::kCode) {
      return true;
    }
  }
  return false;
}

void QuoteRuleWarnings(const ProfileFile& file, std::string_view section,
                       std::vector<std::string>* warnings) {
  std::string_view line;
  for (int number = 1; number <= kLastLineNumber; ++number) {
    const std::string key = StatementKeyName(number);
    if (!file.Find(section, key, &line) || line.empty()) {
      break;
    }
    if (file.QuotesRemoved(section, key) && HasPlaceholderInCode(line)) {
      warnings->push_back(key +
                          " lost its enclosing quotes to the statement file's quote-pair rule: "
                          "its placeholders are put in verbatim, not as quoted literals");
    }
  }
}

void PlaceholderWarnings(std::string_view statement, std::span<const std::string> parameters,
                         const std::vector<bool>& reachable, std::vector<std::string>* warnings) {
  for (std::size_t position = 1; position <= kLastPlaceholderPosition; ++position) {
    const std::string placeholder = PlaceholderFor(position);
    const std::size_t found = statement.find(placeholder);
    const bool given = position <= parameters.size();
    if (found == std::string_view::npos) {
      if (given && reachable[position - 1]) {
        warnings->push_back("value " + std::to_string(position) + " has no placeholder " +
                            placeholder +
                            " in the statement, only in a value: it is used where that value "
                            "puts its placeholder");
      } else if (given) {
        warnings->push_back("value " + std::to_string(position) + " has no placeholder " +
                            placeholder + " in the statement: it is not used");
      }
      continue;
    }
    if (!given) {
      warnings->push_back("placeholder " + placeholder +
                          " has no value: it reaches the server as it stands");
    } else if (SqlContextAt(statement, found, true).context == SqlContext::kDoubleQuoted) {
      warnings->push_back("placeholder " + placeholder +
                          " stands inside \"...\": a string literal, but an identifier where the "
                          "server runs with ANSI_QUOTES");
    }
  }
  if (parameters.size() > kLastPlaceholderPosition) {
    warnings->push_back(std::to_string(parameters.size() - kLastPlaceholderPosition) +
                        " value(s) from position 100 on: no placeholder can take them");
  }
}

void EncodingWarnings(const RunTextsJudgement& judgement, const std::vector<bool>& reachable,
                      std::vector<std::string>* warnings) {
  if (!judgement.statement.valid()) {
    warnings->push_back("the statement has a byte at offset " +
                        std::to_string(judgement.statement.invalidAt) +
                        " that is not valid in the declared text-encoding: the run would be "
                        "refused (dbUpdate_Status: 1366)");
  }
  for (std::size_t i = 0; i < judgement.parameters.size(); ++i) {
    // A value no placeholder can take has no effect (and a warning of its own).
    if (i < reachable.size() && reachable[i] && !judgement.parameters[i].valid()) {
      warnings->push_back("value " + std::to_string(i + 1) + " has a byte at offset " +
                          std::to_string(judgement.parameters[i].invalidAt) +
                          " that is not valid in the declared text-encoding: the run would be "
                          "refused (dbUpdate_Status: 1366)");
    }
  }
}

}  // namespace

std::vector<std::string> StatementWarnings(const ProfileFile& file, std::string_view sectionName,
                                           std::string_view statementText,
                                           std::span<const std::string> parameters,
                                           const RunTextsJudgement& judgement) {
  std::vector<std::string> warnings;
  NumberingWarnings(file, sectionName, &warnings);
  QuoteRuleWarnings(file, sectionName, &warnings);
  const std::vector<bool> reachable = ReachableValues(statementText, parameters);
  PlaceholderWarnings(statementText, parameters, reachable, &warnings);
  EncodingWarnings(judgement, reachable, &warnings);
  return warnings;
}

}  // namespace veldrano
