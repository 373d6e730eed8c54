// The tls_server fixture's server: who may connect how, whether the connection is encrypted, and
// what the general query log's Connect line says about it. These are the facts that tests of
// the tool's TLS and transport settings build on.
#include "tls_server.h"

#include <mysql.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_server.h"

namespace veldrano::test_support {
namespace {

constexpr uint32_t kAccessDenied = 1045;  // ER_ACCESS_DENIED_ERROR
constexpr uint32_t kTlsError = 2026;      // CR_SSL_CONNECTION_ERROR

class TlsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<TlsServer> found = FindTlsServer();
    ASSERT_TRUE(found) << "VELDRANO_TLS_SERVER_DIR is unset or has no port file: run the test "
                          "through ctest (fixture tls_server)";
    server_ = *found;
    admin_ = TestClient(server_.socket);
    ASSERT_EQ(admin_.ConnectAdmin(), 0u);
  }

  TlsServer server_;
  TestClient admin_;
};

TEST_F(TlsServerTest, ConnectionsByTransportAndTlsSettings) {
  enum class Via { kTcp, kSocket };
  struct Case {
    const char* what;
    Via via;
    const char* user;
    std::string TlsServer::*ca;  // nullptr: no TLS option at all
    uint32_t error;
    bool encrypted;
    const char* logged;  // the Connect line's argument
  };
  const Case cases[] = {
      {"TCP, no TLS option", Via::kTcp, kTestUser, nullptr, 0, false,
       "veldrano@127.0.0.1 on DEVAZOVI using TCP/IP"},
      {"TCP, verified against the right CA", Via::kTcp, kTestUser, &TlsServer::caCert, 0, true,
       "veldrano@127.0.0.1 on DEVAZOVI using SSL/TLS"},
      {"TCP, REQUIRE SSL account, verified", Via::kTcp, kTlsUser, &TlsServer::caCert, 0, true,
       "veldrano_tls@127.0.0.1 on DEVAZOVI using SSL/TLS"},
      {"TCP, verified against an unrelated CA", Via::kTcp, kTestUser, &TlsServer::wrongCaCert,
       kTlsError, false, nullptr},
      // The library asks for TLS only when told to, even where the server offers it.
      {"TCP, REQUIRE SSL account, no TLS option", Via::kTcp, kTlsUser, nullptr, kAccessDenied,
       false, nullptr},
      {"socket, no TLS option", Via::kSocket, kTestUser, nullptr, 0, false,
       "veldrano@localhost on DEVAZOVI using Socket"},
      {"socket, REQUIRE SSL account, verified", Via::kSocket, kTlsUser, &TlsServer::caCert, 0, true,
       "veldrano_tls@localhost on DEVAZOVI using SSL/TLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<MYSQL, decltype(&mysql_close)> client(mysql_init(nullptr), &mysql_close);
    ASSERT_TRUE(client);
    if (c.ca != nullptr) {
      my_bool verify = 1;
      ASSERT_EQ(mysql_options(client.get(), MYSQL_OPT_SSL_CA, (server_.*c.ca).c_str()), 0);
      ASSERT_EQ(mysql_options(client.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify), 0);
    }
    bool tcp = c.via == Via::kTcp;
    MYSQL* connected = mysql_real_connect(client.get(), tcp ? kTcpHost : "localhost", c.user,
                                          kTestPassword, kTestDatabase, tcp ? server_.port : 0,
                                          tcp ? nullptr : server_.socket.c_str(), 0);
    ASSERT_EQ(connected != nullptr ? 0 : mysql_errno(client.get()), c.error)
        << mysql_error(client.get());
    if (c.error != 0) {
      continue;
    }
    EXPECT_EQ(mysql_get_ssl_cipher(client.get()) != nullptr, c.encrypted);
    // The server's own view of the connection.
    std::string sslVersion = "?";
    if (mysql_query(client.get(), "SHOW STATUS LIKE 'Ssl_version'") == 0) {
      MYSQL_RES* result = mysql_store_result(client.get());
      MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr;
      sslVersion = row != nullptr && row[1] != nullptr ? row[1] : "?";
      mysql_free_result(result);
    }
    EXPECT_EQ(!sslVersion.empty() && sslVersion != "?", c.encrypted) << sslVersion;
    std::vector<LogEntry> log = LoggedCommands(&admin_, mysql_thread_id(client.get()));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), (LogEntry{"Connect", c.logged}));
  }
}

TEST_F(TlsServerTest, AdminSqlReachesTheServer) {
  EXPECT_EQ(admin_.Value("SELECT @@port"), std::to_string(server_.port));
  EXPECT_EQ(admin_.Value("SELECT @@bind_address"), kTcpHost);
  EXPECT_EQ(admin_.Value("SELECT COUNT(*) FROM DEVAZOVI.items"), "5");
}

}  // namespace
}  // namespace veldrano::test_support
