// Fuzz target: statement assembly. The input gives a control byte, an encoding byte, a section
// name and parameter values (length-prefixed texts), and the rest is the statement file's bytes.
// The statement is assembled from a ProfileFile and the parameters are substituted with a test
// quoting in one of the server's two escaping modes (ReferenceQuoting).
//
// The statement read must be the lines joined whole. Then the statement and the values are
// converted to UTF-8 under a declared encoding taken from the input; a reference built on the C
// library's converter judges and converts each text on its own, and must agree.
// A second part puts the same parameter values into a fixed statement that quotes them
// ('...', "..." and `...`) and reads the result back with a reader of its own (ReadSqlLiteral):
// each literal must give back exactly its value, and the code around the literals must be
// unchanged.
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "sql_literals.h"
#include "statement/parameter_substitution.h"
#include "statement/profile_file.h"
#include "statement/statement_reader.h"
#include "statement/text_encoding.h"

namespace {

using veldrano::test_support::ReadSqlLiteral;
using veldrano::test_support::ReferenceQuoting;

bool Expect(std::string_view text, std::size_t* pos, std::string_view code) {
  if (text.substr(*pos, code.size()) != code)
    return false;
  *pos += code.size();
  return true;
}

void CheckQuotedValuesStayLiterals(const std::vector<std::string>& parameters,
                                   bool backslashEscapes) {
  std::string text = "UPDATE t SET a = 'x$parm01y', b = \"$parm02\" WHERE `$parm03` = 1";
  veldrano::SubstituteParameters(parameters, ReferenceQuoting(backslashEscapes), &text);
  std::size_t pos = 0;
  FUZZ_CHECK(Expect(text, &pos, "UPDATE t SET a = "));
  FUZZ_CHECK(text[pos] == '\'');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == "x" + parameters[0] + "y");
  FUZZ_CHECK(Expect(text, &pos, ", b = "));
  FUZZ_CHECK(text[pos] == '"');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == parameters[1]);
  FUZZ_CHECK(Expect(text, &pos, " WHERE "));
  FUZZ_CHECK(text[pos] == '`');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == parameters[2]);
  FUZZ_CHECK(Expect(text, &pos, " = 1") && pos == text.size());
}

// The statement as the key values give it whole: " " before each of SQL001... up to the first
// empty one or SQL999, and one more " " for the empty read that ends it.
std::string JoinedLines(const veldrano::ProfileFile& file, const std::string& section) {
  std::string text;
  for (int i = 1; i <= 999; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "SQL%03d", i);
    std::string_view value;
    if (!file.Find(section, key, &value))
      value = {};
    value = value.substr(0, value.find('\0'));
    text += ' ';
    text += value;
    if (value.empty())
      return text;
  }
  // A statement that goes on in SQL1000 is refused whole.
  std::string_view beyond;
  if (file.Find(section, "SQL1000", &beyond) && !beyond.empty())
    return " ";
  return text + ' ';
}

// The UTF-8 form of `text` by the C library's converter: nullopt when `from` finds an invalid
// byte. Windows-1252's five unassigned bytes, which the converter refuses, stand for the control
// characters of the same number.
std::optional<std::string> ReferenceToUtf8(std::string_view text, const char* from) {
  std::string out;
  iconv_t converter = iconv_open("UTF-8", from);
  FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  bool valid = true;
  for (std::size_t i = 0; i < text.size() && valid;) {
    std::string in(text.substr(i, text.size() - i));
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    std::string buffer(4 * in.size() + 4, '\0');
    char* outPointer = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    i += in.size() - inLeft;
    if (result == static_cast<std::size_t>(-1)) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (std::string_view(from) == "CP1252" && byte >= 0x80 && byte < 0xA0) {
        out += static_cast<char>(0xC2);
        out += static_cast<char>(byte);
        ++i;
      } else {
        valid = false;
      }
    }
  }
  iconv_close(converter);
  return valid ? std::optional<std::string>(out) : std::nullopt;
}

// True when `text` is well-formed UTF-8: the C library's converter decodes it to code points,
// which must be scalar values (at most U+10FFFF, no surrogates); the converter itself lets some of
// those through.
bool ReferenceIsUtf8(std::string_view text) {
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  std::string in(text);
  std::string out(4 * in.size() + 4, '\0');
  char* inPointer = in.data();
  std::size_t inLeft = in.size();
  char* outPointer = out.data();
  std::size_t outLeft = out.size();
  const bool converted =
      iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!converted || inLeft != 0) {
    return false;
  }
  for (std::size_t i = 0; i + 4 <= out.size() - outLeft; i += 4) {
    uint32_t codePoint = 0;
    for (int b = 3; b >= 0; --b) {
      codePoint = codePoint << 8 | static_cast<unsigned char>(out[i + b]);
    }
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
  }
  return true;
}

// Each text judged on its own: ASCII unchanged; declared UTF-8 valid or refused; declared
// Windows-1252 converted; undeclared UTF-8 when valid, Windows-1252 otherwise.
void CheckConversion(veldrano::TextEncoding declared, const std::string& original,
                     const std::string& converted, const veldrano::TextJudgement& judgement) {
  const bool ascii = std::all_of(original.begin(), original.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const bool asUtf8 = ReferenceIsUtf8(original);
  if (ascii) {
    FUZZ_CHECK(judgement.encoding == veldrano::JudgedEncoding::kAscii && converted == original);
  } else if (declared == veldrano::TextEncoding::kUtf8) {
    FUZZ_CHECK(judgement.valid() == asUtf8 && converted == original);
  } else if (declared == veldrano::TextEncoding::kAuto && asUtf8) {
    FUZZ_CHECK(judgement.encoding == veldrano::JudgedEncoding::kUtf8 && converted == original);
  } else {
    FUZZ_CHECK(judgement.encoding == veldrano::JudgedEncoding::kCp1252);
    FUZZ_CHECK(converted == ReferenceToUtf8(original, "CP1252"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veldrano::fuzz::FuzzInput input(data, size);
  const uint8_t control = input.TakeByte();
  const bool backslashEscapes = (control & 1) != 0;
  const auto declared = static_cast<veldrano::TextEncoding>(input.TakeByte() % 3);
  // Up to 127 parameters, so that positions from 100 on are reached too.
  const int parameterCount = control >> 1 & 0x7f;
  const std::string section(input.TakeText());
  std::vector<std::string> parameters;
  for (int i = 0; i < parameterCount; ++i) {
    // Command-line arguments end at their first NUL.
    const std::string_view value = input.TakeText();
    parameters.emplace_back(value.substr(0, value.find('\0')));
  }

  const veldrano::ProfileFile file{std::string(input.Rest())};
  std::string statement = "left over";
  veldrano::StatementReport report;
  veldrano::AssembleStatement(file, section, &statement, &report);
  const bool found = report.problem == veldrano::StatementProblem::kNone;
  FUZZ_CHECK(!statement.empty() && statement.front() == ' ');
  FUZZ_CHECK(found || statement == " ");
  // Every line whole, up to the first missing or empty key.
  FUZZ_CHECK(statement == JoinedLines(file, section));

  const std::string originalStatement = statement;
  const std::vector<std::string> originalParameters = parameters;
  const veldrano::RunTextsJudgement judgement =
      veldrano::ConvertRunTextsToUtf8(declared, declared, &statement, parameters);
  CheckConversion(declared, originalStatement, statement, judgement.statement);
  for (std::size_t i = 0; i < parameters.size(); ++i)
    CheckConversion(declared, originalParameters[i], parameters[i], judgement.parameters[i]);
  veldrano::SubstituteParameters(parameters, ReferenceQuoting(backslashEscapes), &statement);

  // The quoted-placeholder check, when no value holds a placeholder of its own (a value may
  // receive a later value through a placeholder it holds; that is intended).
  parameters.resize(3);
  for (const std::string& value : parameters) {
    if (value.find("$parm") != std::string::npos)
      return 0;
  }
  CheckQuotedValuesStayLiterals(parameters, backslashEscapes);
  return 0;
}
