#include "driver/run_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "driver/run_log_sink.h"

namespace veldrano {
namespace {

constexpr char kMask[] = "\xE2\x80\xA6";

// Replaces every "~" in `text` by the mask.
std::string Masked(std::string text) {
  for (size_t at; (at = text.find('~')) != std::string::npos;) {
    text.replace(at, 1, kMask);
  }
  return text;
}

TEST(MaskQuotedParts, HidesEveryQuotedValue) {
  struct Case {
    std::string message;
    std::string masked;  // "~" for the mask
  };
  const Case cases[] = {
      {"Duplicate entry 'geheim-42' for key 'PRIMARY'", "Duplicate entry '~' for key '~'"},
      {"Incorrect integer value: 'abc' for column `status` at row 1",
       "Incorrect integer value: '~' for column `status` at row 1"},
      // The rest of the statement, quotes and all, up to the last quote.
      {"You have an error in your SQL syntax; check the manual ... near 'x' WHERE a = 'b'' at "
       "line 1",
       "You have an error in your SQL syntax; check the manual ... near '~' at line 1"},
      {"Access denied for user 'u'@'localhost' (using password: YES)",
       "Access denied for user '~'@'~' (using password: YES)"},
      // Apostrophes inside words neither open nor close a quoted part.
      {"Duplicate entry 'O'Brien, card 4111-1111-1111-1111' for key 'name'",
       "Duplicate entry '~' for key '~'"},
      {"Can't connect to server on '10.1.2.3' (111)", "Can't connect to server on '~' (111)"},
      {"Table 'DEVAZOVI.t' doesn't exist", "Table '~' doesn't exist"},
      {"unclosed 'secret", "unclosed '~"},
      {"Lost connection to server during query", "Lost connection to server during query"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskQuotedParts(c.message), Masked(c.masked)) << c.message;
  }
}

// The values the run had are hidden wherever and in whatever form they show; messages that hold
// none stay as they are, the login and host included.
TEST(MaskRunMessage, HidesTheRunsValues) {
  const std::string card = "O'Brien, card 4111-1111-1111-1111";
  const std::string longValue = std::string(150, 'x') + "4111-1111-1111-1111";
  struct Case {
    const char* name;
    std::string message;
    std::string masked;  // "~" for the mask
  };
  const Case cases[] = {
      {"duplicate key", "Duplicate entry '" + card + "' for key 'name'",
       "Duplicate entry '~' for key '~'"},
      {"value holding a quote before a blank", "Duplicate entry 'a' b 4111-x' for key 'name'",
       "Duplicate entry '~' for key '~'"},
      {"value escaped, outside any quote", "value O\\'Brien, card 4111-1111-1111-1111 cut",
       "value ~ cut"},
      {"value cut off by the server",
       "Duplicate entry '" + longValue.substr(0, 64) + "...' for key 'name'",
       "Duplicate entry '~' for key '~'"},
      {"value cut off at the message's end", "Data too long: " + longValue.substr(0, 20),
       "Data too long: ~"},
      {"password", "something echoed pw-geheim-1 back", "something echoed ~ back"},
      {"converted value", "Duplicate entry 'M\xC3\xBCller-7' for key 'k'",
       "Duplicate entry '~' for key '~'"},
      {"login and host stay", "Access denied for user 'kd_app'@'10.1.2.3' (using password: YES)",
       "Access denied for user 'kd_app'@'10.1.2.3' (using password: YES)"},
      {"unquoted host stays", "Can't connect to server on '10.1.2.3' (111)",
       "Can't connect to server on '10.1.2.3' (111)"},
      {"short values only where quoted", "Incorrect integer value: '7' for column `n` at row 1",
       "Incorrect integer value: '~' for column `n` at row 1"},
  };
  for (const Case& c : cases) {
    MessageMasking masking{
        .secrets = {card, longValue, "a' b 4111-x", "pw-geheim-1", "M\xC3\xBCller-7", "7", "1"},
        .shown = {"kd_app", "10.1.2.3"}};
    EXPECT_EQ(MaskRunMessage(c.message, masking), Masked(c.masked)) << c.name;
  }
}

TEST(FormatRunRecord, OneLineWhateverTheTextsHold) {
  RunRecord record;
  record.section = "GET\"TERM\n";
  record.settingsPath = "C:\\kd.ini";
  record.exitCode = 4;
  record.errorNumber = 1062;
  record.errorMessage = "Duplicate entry '\xE2\x80\xA6'";
  record.rowsChanged = 0;
  record.attempts = 2;
  record.durationMs = 17;
  EXPECT_EQ(FormatRunRecord(record),
            "section=\"GET\\\"TERM\\x0A\" settings=\"C:\\\\kd.ini\" exit=4 error=1062 "
            "message=\"Duplicate entry '\xE2\x80\xA6'\" rows=0 attempts=2 duration_ms=17");

  // Warnings come last, only when there are any.
  record.warnings = {"placeholder $parm03 has no value", "two\nlines"};
  EXPECT_TRUE(FormatRunRecord(record).ends_with(
      " duration_ms=17 warnings=\"placeholder $parm03 has no value; two\\x0Alines\""))
      << FormatRunRecord(record);
}

// The system log gets one datagram in its traditional form; a log that takes no more messages
// (its queue full, nobody reading) costs the line at once, never a wait.
TEST(SendToSystemLogAt, OneDatagramAndNoWait) {
  std::string directory = (std::filesystem::temp_directory_path() / "veldrano-syslog-XXXXXX");
  ASSERT_NE(mkdtemp(directory.data()), nullptr);
  const std::string path = directory + "/log";
  const int receiver = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(receiver, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  EXPECT_EQ(SendToSystemLogAt(path, "section=\"S\" exit=58"), "");
  char buffer[512];
  const ssize_t received = recv(receiver, buffer, sizeof buffer, 0);
  ASSERT_GT(received, 0);
  EXPECT_TRUE(std::regex_match(std::string(buffer, static_cast<size_t>(received)),
                               std::regex("<14>[A-Z][a-z]{2} [ 0-9][0-9] \\d\\d:\\d\\d:\\d\\d "
                                          "veldrano\\[\\d+\\]: section=\"S\" exit=58")))
      << std::string(buffer, static_cast<size_t>(received));

  const auto started = std::chrono::steady_clock::now();
  std::string problem;
  for (int i = 0; i < 100000 && problem.empty(); ++i) {
    problem = SendToSystemLogAt(path, std::string(400, 'x'));
  }
  EXPECT_EQ(problem, "the system log is not taking messages");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  close(receiver);
  EXPECT_EQ(SendToSystemLogAt(path, "x"), path + ": Connection refused");
  std::filesystem::remove_all(directory);
  EXPECT_EQ(SendToSystemLogAt(path, "x"), path + ": No such file or directory");
}

}  // namespace
}  // namespace veldrano
