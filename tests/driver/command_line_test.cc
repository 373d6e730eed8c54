#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"

namespace veldrano {
namespace {

std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(VELDRANO_DRIVER_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ParseResult {
  int status;
  CommandLine commandLine;
  std::string output;
};

ParseResult Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "veldrano");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  ConsoleCapture console;
  ParseResult result;
  result.status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &result.commandLine,
                                   console.stream());
  result.output = console.text();
  return result;
}

TEST(ParseCommandLine, WrongArgumentCountPrintsBannerMessageAndUsage) {
  const std::string expected = ReadGolden("wrong_argument_count.txt");
  ASSERT_FALSE(expected.empty());
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"GETTERM"}, {"GETTERM", "kd.ini"}, {"/D", "/D"}}) {
    ParseResult result = Parse(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, expected);
    EXPECT_TRUE(result.commandLine.sectionName.empty());
    EXPECT_FALSE(result.commandLine.DebugMode);
  }
}

struct OptionCase {
  std::vector<std::string> arguments;  // after the program name
  std::vector<std::string> parameters;
  bool debugMode;
  std::string echo;
};

TEST(ParseCommandLine, OptionsAndParameterNumbering) {
  const OptionCase cases[] = {
      // Only "/D" at position 3: debug mode, no parameter, nothing echoed.
      {{"S", "F", "/D"}, {}, true, ""},
      // Options take no number; the echo follows the whole scan.
      {{"S", "F", "A", "/d", "B"}, {"A", "B"}, true, " Parm = 'A'\n Parm = 'B'\n"},
      // An option as section name or path is no option.
      {{"/D", "F", "A"}, {"A"}, false, ""},
      {{"S", "/d", "A"}, {"A"}, false, ""},
      {{"/D", "F", "A", "/D"}, {"A"}, true, " Parm = 'A'\n"},
      // Near-misses are parameters.
      {{"S", "F", "/DEBUG", "-d", "D", "/D ", "/", "//D"},
       {"/DEBUG", "-d", "D", "/D ", "/", "//D"},
       false,
       ""},
      // An empty argument is a parameter with the empty text.
      {{"S", "F", "", "/d"}, {""}, true, " Parm = ''\n"},
      // The same option twice is one option; the same text twice is two parameters.
      {{"S", "F", "/D", "x", "/D", "x"}, {"x", "x"}, true, " Parm = 'x'\n Parm = 'x'\n"},
      // Without the option nothing is echoed.
      {{"S", "F", "it's", "a b"}, {"it's", "a b"}, false, ""},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ParseResult result = Parse(c.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.commandLine.sectionName, c.arguments[0]);
    EXPECT_EQ(result.commandLine.settingsPath, c.arguments[1]);
    EXPECT_EQ(result.commandLine.parameters, c.parameters);
    EXPECT_EQ(result.commandLine.DebugMode, c.debugMode);
    EXPECT_EQ(result.output, c.echo);
  }
}

TEST(ParseCommandLine, KeepsLongSectionNamesAndManyParametersWhole) {
  std::vector<std::string> arguments = {std::string(300, 'S'), "F"};
  for (int i = 1; i <= 25; ++i)
    arguments.push_back("p" + std::to_string(i));
  ParseResult result = Parse(arguments);
  EXPECT_EQ(result.commandLine.sectionName, std::string(300, 'S'));
  ASSERT_EQ(result.commandLine.parameters.size(), 25u);
  EXPECT_EQ(result.commandLine.parameters[10], "p11");
  EXPECT_EQ(result.commandLine.parameters[24], "p25");
}

}  // namespace
}  // namespace veldrano
