// Warnings about a statement that would run, for operators checking a set-up before it runs
// (veldrano-admin preview and check). Each names something that runs, but maybe not as meant:
//   - a gap in the SQLnnn numbering with later keys present: the statement ends at the gap,
//     perhaps before its WHERE clause;
//   - keys beyond SQL999: such a statement is not run at all;
//   - a placeholder whose line lost its quotes to the statement file's quote-pair rule
//     (SQL002='$parm01' reads as $parm01): the value goes in verbatim, not as a literal;
//   - a placeholder inside "...": a string literal, or under ANSI_QUOTES an identifier;
//   - a placeholder without a value, and a value without a placeholder (one whose placeholder
//     stands only in another value is used, as in a run: parameter_substitution.h);
//   - parameters from position 100 on, which no placeholder can take;
//   - bytes invalid in the declared text encoding in the statement or a value a placeholder can
//     take (the statement would be refused).
// One line each, without a line end.
#ifndef VELDRANO_STATEMENT_STATEMENT_WARNINGS_H_
#define VELDRANO_STATEMENT_STATEMENT_WARNINGS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "statement/profile_file.h"
#include "statement/text_encoding.h"

namespace veldrano {

// `statementText` is the section's statement as assembled (before substitution); `parameters`
// the values in command-line order; `judgement` the judgement of those texts.
std::vector<std::string> StatementWarnings(const ProfileFile& file, std::string_view sectionName,
                                           std::string_view statementText,
                                           std::span<const std::string> parameters,
                                           const RunTextsJudgement& judgement);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_STATEMENT_WARNINGS_H_
