#include "statement/statement_reader.h"

#include <cstddef>
#include <vector>

#include "statement/profile_file.h"

namespace veldrano {
namespace {

constexpr int kLastLineNumber = 999;
constexpr std::size_t kFirstThreshold = 80;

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

namespace {

// Reads SQL001, SQL002, ... from `source` into *statementText; returns 0 or 3 as GetIniValues.
int ReadStatementLines(const std::string& sectionName, ProfileSource* source,
                       std::string* statementText) {
  statementText->clear();
  std::size_t threshold = kFirstThreshold;
  std::vector<char> line(threshold + 1);
  int lineNumber = 1;
  for (;;) {
    // The statement ends after SQL999, as if SQL1000 were missing: the final empty line is
    // still appended.
    std::size_t count = 0;
    if (lineNumber <= kLastLineNumber) {
      count = source->GetString(sectionName, KeyName(lineNumber), "", line.data(), line.size());
    }
    if (count == threshold) {
      // The value may have been cut: read the same key again with three times the threshold.
      // The cut-off text is not appended.
      threshold *= 3;
      line.resize(threshold + 1);
      continue;
    }
    AppendStatementLine(statementText, std::string_view(line.data(), count));
    ++lineNumber;
    if (count == 0) {
      break;
    }
  }
  return *statementText == " " ? 3 : 0;
}

int ReadStatementTraced(const std::string& sectionName, ProfileSource* source, bool debugMode,
                        std::FILE* console, std::string* statementText) {
  const int result = ReadStatementLines(sectionName, source, statementText);
  if (result == 0 && debugMode) {
    std::fputs("  >>>>> SQL-Statement <<<<<\n", console);
  }
  return result;
}

}  // namespace

int GetIniValues(const std::string& sectionName, const std::string& dbSystem, bool debugMode,
                 std::FILE* console, std::string* statementText) {
  statementText->clear();
  if (debugMode) {
    std::fputs("\nStr GetIniValues\n", console);
  }
  ProfileFile file = ProfileFile::Load(StatementFileName(dbSystem));
  return ReadStatementTraced(sectionName, &file, debugMode, console, statementText);
}

int GetIniValues(const std::string& sectionName, ProfileSource* source, bool debugMode,
                 std::FILE* console, std::string* statementText) {
  statementText->clear();
  if (debugMode) {
    std::fputs("\nStr GetIniValues\n", console);
  }
  return ReadStatementTraced(sectionName, source, debugMode, console, statementText);
}

}  // namespace veldrano
