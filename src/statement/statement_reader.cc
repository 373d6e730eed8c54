#include "statement/statement_reader.h"

#include <cstddef>

namespace veldrano {
namespace {

constexpr int kLastLineNumber = 999;

// "SQL" and the line number as three zero-padded digits.
std::string KeyName(int lineNumber) {
  std::string digits = std::to_string(lineNumber);
  return "SQL" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

}  // namespace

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
                      std::string* statementText) {
  statementText->clear();
  for (int lineNumber = 1;; ++lineNumber) {
    std::string_view line;
    if (lineNumber > kLastLineNumber) {
      // SQL001 to SQL999 all hold lines: a statement that goes on in SQL1000 cannot be held, and
      // running it cut short might run it without its WHERE clause.
      if (file.Find(sectionName, KeyName(lineNumber), &line) && !line.empty()) {
        *statementText = " ";
        return 3;
      }
      line = {};
    } else if (!file.Find(sectionName, KeyName(lineNumber), &line)) {
      line = {};
    }
    // The statement ends at the first missing or empty key; that final empty line is appended
    // too.
    AppendStatementLine(statementText, line);
    if (line.empty()) {
      break;
    }
  }
  return *statementText == " " ? 3 : 0;
}

int GetIniValues(const std::string& sectionName, const std::string& dbSystem, bool debugMode,
                 std::FILE* console, std::string* statementText) {
  statementText->clear();
  if (debugMode) {
    std::fputs("\nStr GetIniValues\n", console);
  }
  const ProfileFile file = ProfileFile::Load(StatementFileName(dbSystem));
  const int result = AssembleStatement(file, sectionName, statementText);
  if (result == 0 && debugMode) {
    std::fputs("  >>>>> SQL-Statement <<<<<\n", console);
  }
  return result;
}

}  // namespace veldrano
