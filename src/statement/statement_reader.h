// Reads the statement's SQL lines from the statement file and joins them into one text.
//
// The statement file is "./VELDRANO." + dbSystem + ".INI" in the working directory (dbSystem
// exactly as given). Its section `sectionName` holds the lines under the keys SQL001, SQL002, ...
// up to SQL999; the statement ends at the first missing or empty key. A section whose SQL001 to
// SQL999 all hold lines and that goes on in SQL1000 yields no statement: it would be cut. Each
// key's value is taken whole, however long.
//
// The text holds one blank before every line, and the final empty read is appended too:
// " L1 L2 ... Ln ". A file without lines gives exactly " ".
#ifndef VELDRANO_STATEMENT_STATEMENT_READER_H_
#define VELDRANO_STATEMENT_STATEMENT_READER_H_

#include <string>
#include <string_view>

#include "settings/problem.h"
#include "statement/profile_file.h"

namespace veldrano {

// The last statement line a section can hold: SQL999.
inline constexpr int kLastLineNumber = 999;

// Why a section yielded no statement.
enum class StatementProblem {
  kNone,
  kFileUnreadable,  // missing, no regular file or unreadable: see fileProblem
  kNoSection,
  kNoFirstLine,    // the section has no SQL001, or it is empty
  kBeyondLastKey,  // SQL001 to SQL999 all hold lines and SQL1000 too: the statement would be cut
};

struct StatementReport {
  StatementProblem problem = StatementProblem::kNone;
  Problem fileProblem;  // for kFileUnreadable: the system's reason (code ENOENT when missing)
  // The file's byte-order mark says it is Unicode: the statement is UTF-8, whatever encoding is
  // declared for unmarked files.
  bool unicodeMarked = false;
  int lines = 0;  // the lines of the statement read
};

// Why no statement was read, as a problem: the code is the errno for an unreadable file, else 0;
// the message a sentence for an operator that names the file with the directory it was looked
// for in, the section and the key, e.g. "./VELDRANO.X.INI (working directory /srv/app): No such
// file or directory" or "./VELDRANO.X.INI (working directory /srv/app) has no section 'S'". No
// problem when report.problem is kNone.
Problem DescribeStatementProblem(const StatementReport& report, std::string_view fileName,
                                 std::string_view sectionName);

// The key of statement line `lineNumber`: "SQL" and the number as at least three zero-padded
// digits (SQL001, SQL999, SQL1000).
std::string StatementKeyName(int lineNumber);

// The statement file's name: "./VELDRANO." + dbSystem + ".INI".
std::string StatementFileName(std::string_view dbSystem);

// Replaces *statementText by the statement read from the statement file of `dbSystem`.
// Returns no problem when a statement was read; otherwise why not (missing file, section or
// SQL001, SQL001 empty, or a statement that goes on beyond SQL999), leaving *statementText as " ".
// Prints nothing. When `report` is not null it receives the facts.
// REQUIRES: statementText != nullptr.
Problem GetIniValues(const std::string& sectionName, const std::string& dbSystem,
                     std::string* statementText, StatementReport* report = nullptr);

// The statement of `sectionName` in `file`, joined as described above; the facts go to *report
// (report->problem says why there is none). Prints nothing.
// REQUIRES: statementText != nullptr.
void AssembleStatement(const ProfileFile& file, std::string_view sectionName,
                       std::string* statementText, StatementReport* report = nullptr);

// The statement file of `dbSystem` and the statement of one section, read as a run reads them,
// kept together for commands that look at both (the file for warnings, the text to show).
struct SectionStatement {
  SectionStatement(std::string_view dbSystem, std::string_view sectionName);
  SectionStatement(const SectionStatement&) = delete;
  SectionStatement& operator=(const SectionStatement&) = delete;

  bool found() const { return report.problem == StatementProblem::kNone; }
  // Why there is no statement (see DescribeStatementProblem).
  veldrano::Problem Why() const;

  std::string sectionName;
  std::string fileName;
  Problem fileProblem;
  ProfileFile file;
  std::string text;  // the statement as assembled, " " when there is none
  StatementReport report;
};

// Appends one blank and `line` to *statementText (running out of memory ends the process through
// the driver's new-handler, so there is no failure to report).
// REQUIRES: statementText != nullptr.
void AppendStatementLine(std::string* statementText, std::string_view line);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_STATEMENT_READER_H_
