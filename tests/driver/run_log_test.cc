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

TEST(MaskQuotedParts, HidesEveryQuotedValue) {
  struct Case {
    std::string message;
    std::string masked;
  };
  const Case cases[] = {
      {"Duplicate entry 'geheim-42' for key 'PRIMARY'",
       "Duplicate entry '\xE2\x80\xA6' for key '\xE2\x80\xA6'"},
      {"Incorrect integer value: 'abc' for column `status` at row 1",
       "Incorrect integer value: '\xE2\x80\xA6' for column `status` at row 1"},
      // The rest of the statement, quotes and all, up to the last quote.
      {"You have an error in your SQL syntax; check the manual ... near 'x' WHERE a = 'b'' at "
       "line 1",
       "You have an error in your SQL syntax; check the manual ... near '\xE2\x80\xA6' at line 1"},
      {"Access denied for user 'u'@'localhost' (using password: YES)",
       "Access denied for user '\xE2\x80\xA6'@'\xE2\x80\xA6' (using password: YES)"},
      {"unclosed 'secret", "unclosed '\xE2\x80\xA6"},
      {"Lost connection to server during query", "Lost connection to server during query"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskQuotedParts(c.message), c.masked) << c.message;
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
