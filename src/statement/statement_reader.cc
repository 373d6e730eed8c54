#include "statement/statement_reader.h"

#include <cstddef>
#include <cstring>

namespace veldrano {
namespace {

constexpr int kLastLineNumber = 999;

}  // namespace

std::string DescribeStatementProblem(const StatementReport& report, std::string_view fileName,
                                     std::string_view sectionName) {
  const std::string file(fileName);
  const std::string section = "section '" + std::string(sectionName) + "'";
  switch (report.problem) {
    case StatementProblem::kNone:
      return "";
    case StatementProblem::kFileUnreadable:
      return file + ": " + std::strerror(report.fileError);
    case StatementProblem::kNoSection:
      return file + " has no " + section;
    case StatementProblem::kNoFirstLine:
      return file + ": " + section + " has no SQL001, or it is empty";
    case StatementProblem::kBeyondLastKey:
      return file + ": " + section + " goes on beyond SQL999 and would be cut";
  }
  return "";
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

int AppendStatementLine(std::string* statementText, std::string_view line) {
  // Grow by five times the line when the room runs out, so most appends need no allocation.
  const std::size_t needed = statementText->size() + line.size() + 1;
  if (needed > statementText->capacity()) {
    statementText->reserve(statementText->capacity() + 5 * line.size() + 1);
  }
  statementText->push_back(' ');
  statementText->append(line);
  return 1;
}

int AssembleStatement(const ProfileFile& file, std::string_view sectionName,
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
        return 3;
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
  if (*statementText != " ") {
    return 0;
  }
  report->problem =
      file.HasSection(sectionName) ? StatementProblem::kNoFirstLine : StatementProblem::kNoSection;
  return 3;
}

SectionStatement::SectionStatement(std::string_view dbSystem, std::string_view section)
    : sectionName(section),
      fileName(StatementFileName(dbSystem)),
      file(ProfileFile::Load(fileName, &fileError)) {
  if (AssembleStatement(file, sectionName, &text, &report) != 0 && fileError != 0) {
    report.problem = StatementProblem::kFileUnreadable;
    report.fileError = fileError;
  }
}

std::string SectionStatement::Problem() const {
  return DescribeStatementProblem(report, fileName, sectionName);
}

int GetIniValues(const std::string& sectionName, const std::string& dbSystem, bool debugMode,
                 std::FILE* console, std::string* statementText, StatementReport* report) {
  statementText->clear();
  if (debugMode) {
    std::fputs("\nStr GetIniValues\n", console);
  }
  SectionStatement statement(dbSystem, sectionName);
  statementText->swap(statement.text);
  if (report != nullptr) {
    *report = statement.report;
  }
  if (!statement.found()) {
    return 3;
  }
  if (debugMode) {
    std::fputs("  >>>>> SQL-Statement <<<<<\n", console);
  }
  return 0;
}

}  // namespace veldrano
