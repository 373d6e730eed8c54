// Set-up for GoogleTest tests against the tls_server fixture's server (tls_server.h) that work on
// a table copy of their own, as tests sharing that server must.
#ifndef VELDRANO_TESTS_SUPPORT_TLS_SERVER_TABLE_H_
#define VELDRANO_TESTS_SUPPORT_TLS_SERVER_TABLE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "test_server.h"
#include "tls_server.h"

namespace veldrano::test_support {

// Finds the tls_server fixture's server (into *server), connects *admin to it as the
// administrator and makes DEVAZOVI.<table> a fresh copy of the template table. A step that fails
// fails the test: call it through ASSERT_NO_FATAL_FAILURE. Dropping the table is the caller's.
inline void SetUpTlsServerTable(std::string_view table, TlsServer* server, TestClient* admin) {
  const std::optional<TlsServer> found = FindTlsServer();
  ASSERT_TRUE(found) << "needs the tls_server fixture (VELDRANO_TLS_SERVER_DIR)";
  *server = *found;
  *admin = TestClient(server->socket);
  ASSERT_EQ(admin->ConnectAdmin(), 0u);
  ASSERT_EQ(ResetTable(admin, table), 0u);
}

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TLS_SERVER_TABLE_H_
