#include "statement/sql_context.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace veldrano {
namespace {

// '@' marks the byte asked about; it is plain text to the scan.
struct ContextCase {
  const char* name;
  std::string text;
  bool backslashEscapes;
  SqlContext context;
  bool escaped;
};

const std::vector<ContextCase>& ContextCases() {
  static const std::vector<ContextCase> cases = {
      {"Code", "SET a=@", true, SqlContext::kCode, false},
      {"Single", "a='x @'", true, SqlContext::kSingleQuoted, false},
      {"Double", "a=\"x @\"", true, SqlContext::kDoubleQuoted, false},
      {"AfterLiteral", "a='x' @", true, SqlContext::kCode, false},
      {"DoubledQuoteStaysInside", "a='it''s @'", true, SqlContext::kSingleQuoted, false},
      {"EscapedQuoteStaysInside", "a='it\\'s @'", true, SqlContext::kSingleQuoted, false},
      {"EscapedQuoteEndsWithoutEscapes", "a='it\\' @", false, SqlContext::kCode, false},
      {"EscapedByte", "a='\\@'", true, SqlContext::kSingleQuoted, true},
      {"BackslashPlainWithoutEscapes", "a='\\@'", false, SqlContext::kSingleQuoted, false},
      {"OtherQuoteInside", "a=\"it's @\"", true, SqlContext::kDoubleQuoted, false},
      {"Backtick", "`c @`", true, SqlContext::kBacktickQuoted, false},
      {"BacktickNoEscapes", "`c\\` @", true, SqlContext::kCode, false},
      {"DoubledBacktick", "`c``@`", true, SqlContext::kBacktickQuoted, false},
      {"QuoteInBacktick", "`it's` @", true, SqlContext::kCode, false},
      {"HashComment", "a=1 # it's @", true, SqlContext::kComment, false},
      {"HashCommentEndsAtNewline", "a=1 # it's\n@", true, SqlContext::kCode, false},
      {"DashComment", "a=1 -- '@", true, SqlContext::kComment, false},
      {"DashWithoutBlank", "a=1 --'@'", true, SqlContext::kSingleQuoted, false},
      {"BlockComment", "/* it's */ @ /* @", true, SqlContext::kCode, false},
      {"InsideBlockComment", "/* it's @ */", true, SqlContext::kComment, false},
      {"QuoteHidesComment", "'/*' @", true, SqlContext::kCode, false},
      {"ExecutableComment", "/*!50000 a='@' */", true, SqlContext::kSingleQuoted, false},
      {"AfterExecutableComment", "/*M! a='x' */ @", true, SqlContext::kCode, false},
      {"Unterminated", "a='x @", true, SqlContext::kSingleQuoted, false},
  };
  return cases;
}

void PrintTo(const ContextCase& c, std::ostream* out) {
  *out << c.name;
}

class SqlContextTest : public ::testing::TestWithParam<ContextCase> {};

TEST_P(SqlContextTest, FirstMarkedByte) {
  const ContextCase& c = GetParam();
  const SqlPosition at = SqlContextAt(c.text, c.text.find('@'), c.backslashEscapes);
  EXPECT_EQ(at.context, c.context);
  EXPECT_EQ(at.escaped, c.escaped);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlContextTest, ::testing::ValuesIn(ContextCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartsWithKeyword, PassesOverBlanksAndComments) {
  struct Case {
    const char* text;
    bool isCall;
  };
  const Case cases[] = {
      {" CALL p()", true},
      {"call p()", true},
      {"\n\t/* c */ -- x\n# y\n Call p()", true},
      {"/*!50000 CALL */ p()", true},
      {"/*M!100100 call p() */", true},
      {" CALLED", false},
      {" UPDATE t SET a = 'CALL'", false},
      {"/* CALL */ UPDATE t", false},
      {"CAL", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWithKeyword(c.text, "CALL"), c.isCall) << c.text;
  }
}

}  // namespace
}  // namespace veldrano
