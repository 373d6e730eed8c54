// GoogleTest fixture for runs of the tool against a throwaway server: the shared server fixture
// (server_test.h) and a scratch directory that holds the run's files and is its working
// directory.
#ifndef VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_
#define VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hex_text.h"
#include "server_test.h"
#include "test_server.h"
#include "tool_runner.h"

namespace veldrano::hardening {

using test_support::Hex;

class ToolServerTest : public test_support::ServerTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ServerTest::SetUp();
  }

  // Writes the settings file (`login` with the test password) and the statement file
  // `statementFile` ({t} replaced) into the scratch directory; returns the settings file's path.
  std::string WriteFiles(std::string_view statementFile,
                         std::string_view login = test_support::kTestUser) {
    return WriteRunFiles(dir_, {.host = "localhost",
                                .login = std::string(login),
                                .password = test_support::kTestPassword,
                                .statementFile = Sql(statementFile)});
  }

  ScratchDir dir_;
};

using test_support::Hex;

}  // namespace veldrano::hardening

#endif  // VELDRANO_TESTS_HARDENING_TOOL_SERVER_TEST_H_
