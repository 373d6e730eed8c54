// The fake servers behave as tests of connection hardening need them to, shown with the client
// library itself: the clear-text server does receive a password from a client that obeys its
// switch request, and a client that forbids the switch sends none; the SHA-2 server gets the
// password from the library's own method; the silent server holds a client until the client's
// own connect timeout ends the attempt.
#include "fake_server.h"

#include <mysql.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace veldrano::test_support {
namespace {

constexpr char kPassword[] = "s3cret-Only-In-Clear";
constexpr char kUser[] = "fake-user";
constexpr uint32_t kAccessDenied = 1045;      // the fake server's refusal
constexpr uint32_t kPluginNotAllowed = 5010;  // CR_PLUGIN_NOT_ALLOWED
constexpr uint32_t kLostConnection = 2013;    // CR_SERVER_LOST
constexpr uint32_t kUnknownCommand = 1047;    // the SHA-2 server's answer after a login
constexpr char kSafeMethods[] = "mysql_native_password,client_ed25519,caching_sha2_password";

struct Closer {
  void operator()(MYSQL* connection) const { mysql_close(connection); }
};
using Connection = std::unique_ptr<MYSQL, Closer>;

struct Attempt {
  uint32_t error = 0;
  std::string message;
  double seconds = 0;
};

// Connects to the fake server at `port` with `configure` applied first; the handle is closed.
template <typename Configure>
Attempt ConnectTo(uint16_t port, Configure configure) {
  Connection connection(mysql_init(nullptr));
  configure(connection.get());
  auto start = std::chrono::steady_clock::now();
  MYSQL* connected = mysql_real_connect(connection.get(), "127.0.0.1", kUser, kPassword, nullptr,
                                        port, nullptr, 0);
  Attempt attempt;
  attempt.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  attempt.error = connected != nullptr ? 0 : mysql_errno(connection.get());
  attempt.message = mysql_error(connection.get());
  return attempt;
}

TEST(FakeServerTest, ClearTextServerReceivesThePasswordOnlyWhenTheClientAllowsIt) {
  struct Case {
    const char* what;
    const char* allowedMethods;  // nullptr: the library's default, every method
    uint32_t error;
    bool passwordArrives;
  };
  const Case cases[] = {
      {"no restriction: the client obeys the switch", nullptr, kAccessDenied, true},
      {"clear-text method not allowed", kSafeMethods, kPluginNotAllowed, false},
      {"clear-text method allowed by name", "mysql_native_password,mysql_clear_password",
       kAccessDenied, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server(FakeServer::Mode::kClearTextAuth);
    ASSERT_TRUE(server.Start());
    Attempt attempt = ConnectTo(server.port(), [&](MYSQL* connection) {
      if (c.allowedMethods != nullptr) {
        ASSERT_EQ(mysql_optionsv(connection, MARIADB_OPT_RESTRICTED_AUTH, c.allowedMethods), 0);
      }
    });
    EXPECT_EQ(attempt.error, c.error) << attempt.message;
    server.Stop();
    EXPECT_EQ(server.connections(), 1);
    // The handshake response arrived in either case: it names the user.
    EXPECT_NE(server.Received().find(kUser), std::string::npos);
    EXPECT_EQ(server.Received().find(kPassword) != std::string::npos, c.passwordArrives);
    EXPECT_EQ(server.ReceivedAfterSwitch().find(kPassword) != std::string::npos, c.passwordArrives);
  }
}

// The SHA-2 stand-in shows the fault the tool's own methods guard against: the library's own
// caching_sha2_password, asked for TLS that the server does not offer, takes the connection for
// a secure one and sends the password in clear when asked for full authentication. Without the
// request the fast path alone logs in, and no password arrives.
TEST(FakeServerTest, Sha2ServerGetsThePasswordFromTheLibrarysOwnMethod) {
  struct Case {
    const char* what;
    bool fullAuth;
    uint32_t error;  // after the login, the stand-in refuses every command
    std::string material;
  };
  const std::string clear = std::string(kPassword) + '\0';
  const Case cases[] = {
      {"full authentication", true, kUnknownCommand, clear},
      {"fast path", false, kUnknownCommand, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server(FakeServer::Mode::kSha2Auth, {.fullAuth = c.fullAuth, .password = kPassword});
    ASSERT_TRUE(server.Start());
    Attempt attempt = ConnectTo(server.port(), [](MYSQL* connection) {
      my_bool yes = 1;
      ASSERT_EQ(mysql_optionsv(connection, MYSQL_OPT_SSL_ENFORCE, &yes), 0);
      ASSERT_EQ(mysql_optionsv(connection, MYSQL_INIT_COMMAND, "SET AUTOCOMMIT = 0"), 0);
    });
    EXPECT_EQ(attempt.error, c.error) << attempt.message;
    server.Stop();
    EXPECT_TRUE(server.LoggedIn());
    EXPECT_EQ(server.PasswordMaterial(), c.material);
  }
}

TEST(FakeServerTest, SilentServerHoldsTheClientUntilItsConnectTimeout) {
  FakeServer server(FakeServer::Mode::kSilent);
  ASSERT_TRUE(server.Start());
  Attempt attempt = ConnectTo(server.port(), [](MYSQL* connection) {
    unsigned int seconds = 2;
    ASSERT_EQ(mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &seconds), 0);
  });
  EXPECT_EQ(attempt.error, kLostConnection) << attempt.message;
  EXPECT_GE(attempt.seconds, 1.9);
  EXPECT_LE(attempt.seconds, 4.0);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(server.Received(), "");  // the client waits for the greeting, as a client must
}

TEST(FakeServerTest, StopsWithConnectionsStillOpenAndStartsOnlyOnce) {
  FakeServer server(FakeServer::Mode::kSilent);
  ASSERT_TRUE(server.Start());
  EXPECT_NE(server.port(), 0);
  EXPECT_FALSE(server.Start());
  // A client whose attempt is still waiting sees the connection close when the server stops.
  std::thread stopper([&server] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Stop();
  });
  Attempt attempt = ConnectTo(server.port(), [](MYSQL* connection) {
    unsigned int seconds = 30;
    ASSERT_EQ(mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &seconds), 0);
  });
  stopper.join();
  EXPECT_EQ(attempt.error, kLostConnection) << attempt.message;
  EXPECT_LT(attempt.seconds, 10.0);
  EXPECT_FALSE(server.Start());
}

}  // namespace
}  // namespace veldrano::test_support
