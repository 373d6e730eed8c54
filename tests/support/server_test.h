// GoogleTest fixture for tests against a throwaway server (test_server.h): an administrator
// connection for set-up and checks, and DEVAZOVI.<table_>, a fresh copy of the template table
// `items` named after the running test, so that tests running in parallel never share rows. The
// copy is dropped when the test ends, whatever its outcome.
//
// The server is the one MYSQL_UNIX_PORT names; SetUp fails the test when it is not set.
#ifndef VELDRANO_TESTS_SUPPORT_SERVER_TEST_H_
#define VELDRANO_TESTS_SUPPORT_SERVER_TEST_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_server.h"

namespace veldrano::test_support {

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `pattern` with every "{t}" replaced by this test's table.
  std::string Sql(std::string_view pattern) const;

  // Column `column` of row `id` of this test's table, read by the administrator.
  std::optional<std::string> Cell(std::string_view column, int id);

  // This test's table, one "id|name|status|note" line per row in the order of id, the note in
  // hex digits (Hex) so that every byte shows, or NULL.
  std::vector<std::string> Rows();

  // The template's rows as Rows() shows them, with row `id` given `status` (and `noteHex`
  // unless it is empty).
  static std::vector<std::string> TemplateRowsWith(int id, int status,
                                                   std::string_view noteHex = {});
  static std::vector<std::string> TemplateRows() { return TemplateRowsWith(0, 0); }

  TestClient admin_;
  std::string table_;
};

// Hex digits of `bytes`, upper case, as the server's HEX() writes them.
std::string Hex(std::string_view bytes);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_SERVER_TEST_H_
