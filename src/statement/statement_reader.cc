#include "statement/statement_reader.h"

#include <cstddef>

namespace veldrano {

Problem DescribeStatementProblem(const StatementReport& report, std::string_view fileName,
                                 std::string_view sectionName) {
  const std::string file = PathWhereTaken(std::string(fileName));
  const std::string section = "section '" + std::string(sectionName) + "'";
  switch (report.problem) {
    case StatementProblem::kNone:
      return {};
    case StatementProblem::kFileUnreadable:
      return report.fileProblem.Within(file);
    case StatementProblem::kNoSection:
      return {0, file + " has no " + section};
    case StatementProblem::kNoFirstLine:
      return {0, file + ": " + section + " has no SQL001, or it is empty"};
    case StatementProblem::kBeyondLastKey:
      return {0, file + ": " + section + " goes on beyond SQL999 and would be cut"};
  }
  return {};
}

std::string StatementKeyName(int lineNumber) {
  std::string digits = std::to_string(lineNumber);
  return "SQL" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

std::string StatementFileName(std::string_view dbSystem) {
  std::string name = "./VELDRANO.";
  name.append(dbSystem);
  name.append(".INI");
  return name;
}

void AppendStatementLine(std::string* statementText, std::string_view line) {
  // Grow by five times the line when the room runs out, so most appends need no allocation.
  const std::size_t needed = statementText->size() + line.size() + 1;
  if (needed > statementText->capacity()) {
    statementText->reserve(statementText->capacity() + 5 * line.size() + 1);
  }
  statementText->push_back(' ');
  statementText->append(line);
}

void AssembleStatement(const ProfileFile& file, std::string_view sectionName,
                       std::string* statementText, StatementReport* report) {
  StatementReport ignored;
  report = report != nullptr ? report : &ignored;
  *report = StatementReport{};
  report->unicodeMarked = file.unicodeMarked();
  statementText->clear();
  for (int lineNumber = 1;; ++lineNumber) {
    std::string_view line;
    if (lineNumber > kLastLineNumber) {
      // SQL001 to SQL999 all hold lines: a statement that goes on in SQL1000 cannot be held, and
      // running it cut short might run it without its WHERE clause.
      if (file.Find(sectionName, StatementKeyName(lineNumber), &line) && !line.empty()) {
        *statementText = " ";
        report->problem = StatementProblem::kBeyondLastKey;
        return;
      }
      line = {};
    } else if (!file.Find(sectionName, StatementKeyName(lineNumber), &line)) {
      line = {};
    }
    // The statement ends at the first missing or empty key; that final empty line is appended
    // too.
    AppendStatementLine(statementText, line);
    if (line.empty()) {
      break;
    }
    ++report->lines;
  }
  if (*statementText == " ") {
    report->problem = file.HasSection(sectionName) ? StatementProblem::kNoFirstLine
                                                   : StatementProblem::kNoSection;
  }
}

SectionStatement::SectionStatement(std::string_view dbSystem, std::string_view section)
    : sectionName(section),
      fileName(StatementFileName(dbSystem)),
      file(ProfileFile::Load(fileName, &fileProblem)) {
  AssembleStatement(file, sectionName, &text, &report);
  if (report.problem != StatementProblem::kNone && fileProblem.failed()) {
    report.problem = StatementProblem::kFileUnreadable;
    report.fileProblem = fileProblem;
  }
}

Problem SectionStatement::Why() const {
  return DescribeStatementProblem(report, fileName, sectionName);
}

Problem GetIniValues(const std::string& sectionName, const std::string& dbSystem,
                     std::string* statementText, StatementReport* report) {
  SectionStatement statement(dbSystem, sectionName);
  statementText->swap(statement.text);
  if (report != nullptr) {
    *report = statement.report;
  }
  return statement.Why();
}

}  // namespace veldrano
