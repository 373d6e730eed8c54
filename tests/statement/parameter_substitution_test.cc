#include "statement/parameter_substitution.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sql_literals.h"

namespace veldrano {
namespace {

using test_support::ReferenceQuoting;

std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> list;
  for (int k = 1; k <= count; ++k) {
    list.push_back(prefix + std::to_string(k));
  }
  return list;
}

struct SubstitutionCase {
  const char* name;
  std::string text;
  std::vector<std::string> parameters;
  std::string expected;
  bool backslashEscapes = true;
};

const std::vector<SubstitutionCase>& SubstitutionCases() {
  static const std::vector<SubstitutionCase> cases = {
      // Placement.
      {"QuotedAndBare",
       " UPDATE t SET a='$parm01' WHERE b=$parm02 ",
       {"X", "7"},
       " UPDATE t SET a='X' WHERE b=7 "},
      {"EmptyValue", " a=1$parm01 ", {""}, " a=1 "},
      {"OnlyFirstOccurrence", "a=$parm01 b=$parm01", {"v"}, "a=v b=$parm01"},
      {"ValueTakesLaterValue", "a=$parm01 b=$parm02", {"x$parm02", "y"}, "a=xy b=$parm02"},
      {"ValueKeepsEarlierPlaceholder", "$parm02 $parm01", {"1", "$parm01"}, "$parm01 1"},
      {"TenthAndFirst", "a=$parm010 b=$parm10", Numbered("v", 10), "a=v10 b=v10"},
      {"CaseCounts", "a=$PARM01 b=$parm1", {"v"}, "a=$PARM01 b=$parm1"},
      {"ExtraParameters", "a=$parm01", {"1", "2"}, "a=1"},
      {"ExtraPlaceholders", "a=$parm01 b=$parm02", {"1"}, "a=1 b=$parm02"},
      {"NoParameters", " a=$parm01 ", {}, " a=$parm01 "},
      {"Position100HasNoEffect", "a=$parm99 b=$parm10 c=$parm10", Numbered("v", 120),
       "a=v99 b=v10 c=$parm10"},
      // Values that the statement quotes stay literals.
      {"QuoteInLiteral", "a='$parm01'", {"O'Brien"}, "a='O\\'Brien'"},
      {"BackslashInLiteral", "a='$parm01'", {"C:\\temp"}, "a='C:\\\\temp'"},
      {"InjectionInLiteral",
       "a='$parm01' WHERE id=1",
       {"x' OR '1'='1"},
       "a='x\\' OR \\'1\\'=\\'1' WHERE id=1"},
      {"SameValueBareIsVerbatim",
       "a=$parm01 WHERE id=1",
       {"x' OR '1'='1"},
       "a=x' OR '1'='1 WHERE id=1"},
      {"DoubleQuotedLiteral", "a=\"$parm01\"", {"say \"hi\""}, "a=\"say \\\"hi\\\"\""},
      {"AfterEscapedQuote", "a='it\\'s $parm01'", {"O'B"}, "a='it\\'s O\\'B'"},
      {"EscapedDollarDropsBackslash", "a='\\$parm01'", {"\\'x"}, "a='\\\\\\'x'"},
      {"CommentIsVerbatim", "/* $parm01 */ a='$parm01'", {"it's"}, "/* it's */ a='$parm01'"},
      {"BacktickDoubled", "SELECT `$parm01` FROM t", {"a`b"}, "SELECT `a``b` FROM t"},
      {"ContextOfCurrentText", "a=$parm01 b=$parm02", {"'", "x'y"}, "a=' b=x\\'y"},
      // A value right behind "--" or "/" can open a comment for the placeholders after it.
      {"ValueOpensDashComment", "a=1 --$parm01 b='$parm02'", {" x", "it's"}, "a=1 -- x b='it's'"},
      {"ValueOpensBlockComment", "a=1 /$parm01 b='$parm02'", {"*", "it's"}, "a=1 /* b='it's'"},
      // NO_BACKSLASH_ESCAPES.
      {"NoBackslashDoublesQuote", "a='$parm01'", {"O'B\\"}, "a='O''B\\'", false},
      {"NoBackslashDoubleQuoted", "a=\"$parm01\"", {"\"x'"}, "a=\"\"\"x'\"", false},
      {"NoBackslashLiteralEndsAtQuote", "a='x\\' b=$parm01", {"1"}, "a='x\\' b=1", false},
      {"BackslashLiteralGoesOn", "a='x\\' b=$parm01", {"'"}, "a='x\\' b=\\'", true},
  };
  return cases;
}

void PrintTo(const SubstitutionCase& c, std::ostream* out) {
  *out << c.name;
}

class SubstitutionTest : public ::testing::TestWithParam<SubstitutionCase> {};

TEST_P(SubstitutionTest, ReplacesPlaceholders) {
  const SubstitutionCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(SubstituteParameters(c.parameters, ReferenceQuoting(c.backslashEscapes), &text),
            SubstitutionResult::kDone);
  EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubstitutionTest, ::testing::ValuesIn(SubstitutionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A server below a versioned comment's version skips it up to the first "*/" (a "/*" inside
// opening a nested comment), quotes or not: a value holding either, placed anywhere in such a
// comment, is refused. Elsewhere, and in comments that always run, values go in as usual, and
// quotes inside a comment that runs are SQL.
TEST(SubstituteParameters, ValuesThatCouldEndAVersionedComment) {
  struct Case {
    std::string text;
    std::string value;
    SubstitutionResult result;
    std::string expected;  // when kDone
  };
  const Case cases[] = {
      {"UPDATE t SET n=1 /*!99999 '$parm01' */ WHERE id=1", "x*/, a=0x70776e6564 /*",
       SubstitutionResult::kValueInVersionedComment, ""},
      {"a=1 /*M!100500 , b=$parm01 */", "2 /*", SubstitutionResult::kValueInVersionedComment, ""},
      {"a=1 /*!50000 , b='$parm01' */", "*/", SubstitutionResult::kValueInVersionedComment, ""},
      {"a=1 /*!50000 , b=`$parm01` */", "x/*", SubstitutionResult::kValueInVersionedComment, ""},
      // The value forms a comment mark with the text beside it, or the placeholder's absence
      // does.
      {"a=1 /*!99999 '*$parm01 */", "/, c=2 -- ", SubstitutionResult::kValueInVersionedComment, ""},
      {"a=1 /*!99999 '$parm01/, c=2 -- ' */", "x*", SubstitutionResult::kValueInVersionedComment,
       ""},
      {"a=1 /*!99999 '*$parm01/, c=2 -- ' */", "", SubstitutionResult::kValueInVersionedComment,
       ""},
      {"a=1 /*!99999 , b=$parm01*/", "2", SubstitutionResult::kDone, "a=1 /*!99999 , b=2*/"},
      {"a=1 /*!50000 , b='$parm01' */", "x' , c='1", SubstitutionResult::kDone,
       "a=1 /*!50000 , b='x\\' , c=\\'1' */"},
      {"a=1 /*! , b='$parm01' */", "x*/", SubstitutionResult::kDone, "a=1 /*! , b='x*/' */"},
      {"a=1 /*!99999 x */ , b='$parm01'", "*/", SubstitutionResult::kDone,
       "a=1 /*!99999 x */ , b='*/'"},
      {"a=1 /* $parm01 */", "*/ b=2", SubstitutionResult::kDone, "a=1 /* */ b=2 */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " with " + c.value);
    std::string text = c.text;
    EXPECT_EQ(
        SubstituteParameters(std::vector<std::string>{c.value}, ReferenceQuoting(true), &text),
        c.result);
    if (c.result == SubstitutionResult::kDone) {
      EXPECT_EQ(text, c.expected);
    }
  }
}

}  // namespace
}  // namespace veldrano
