// Access to the throwaway database server that the `db_server` test fixture
// starts (tests/support/test-server), for checks and set-up in GoogleTest
// tests. Independent of the code under test: it talks to the server through
// its own plain client connections.
//
// The fixture passes the server's socket in the environment variable
// MYSQL_UNIX_PORT, which the client library also uses for host "localhost", so
// code under test reaches the same server with host "localhost", port 0 and
// no socket name.
//
// The server holds database DEVAZOVI with the template table `items`
// (id INT PRIMARY KEY, name VARCHAR(60), status INT, note VARCHAR(200), five
// rows) and `counters` (name, value; one row 'runs', 0). Tests run in parallel
// against the one server, so a test that changes data works on its own copy
// (ResetTable with a table name of its own) and reads the general query log by
// connection (thread id), never as a whole.
//
// TestClient and the log helpers serve the tls_server fixture's server as well (a TestClient
// made with that server's socket; see tls_server.h).
//
// Every function reports failure through its result and never throws;
// REQUIRES lines name what a test must have checked first.
#ifndef VELDRANO_TESTS_SUPPORT_TEST_SERVER_H_
#define VELDRANO_TESTS_SUPPORT_TEST_SERVER_H_

#include <mysql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrano::test_support {

inline constexpr char kTestDatabase[] = "DEVAZOVI";
inline constexpr char kAdminUser[] = "root";  // no password
inline constexpr char kTestUser[] = "veldrano";
inline constexpr char kReadOnlyUser[] = "veldrano_ro";    // SELECT only on DEVAZOVI.*
inline constexpr char kTestPassword[] = "veldrano-test";  // of both test users
inline constexpr char kTemplateTable[] = "items";

// The server's socket from MYSQL_UNIX_PORT, or "" when the test runs without
// the fixture.
std::string TestServerSocket();

// The directory the server lives in (the socket's directory), or "".
std::string TestServerDir();

// A client connection to a test server over its socket.
class TestClient {
 public:
  // A client of the server at unix socket `socket`; empty: the db_server fixture's.
  explicit TestClient(std::string socket = "") : socket_(std::move(socket)) {}

  // Returns 0 when connected, otherwise the library's error number.
  uint32_t Connect(const std::string& user, const std::string& password,
                   const std::string& database = kTestDatabase);
  uint32_t ConnectAdmin() { return Connect(kAdminUser, "", kTestDatabase); }

  // Runs `sql` and discards any rows. Returns 0 or the library's error number.
  uint32_t Execute(std::string_view sql);

  // First column of the first row, or nullopt for an error, no row or NULL.
  std::optional<std::string> Value(std::string_view sql);

  // First column of every row (NULL read as ""); empty on an error.
  std::vector<std::string> Column(std::string_view sql);

  // `value` escaped and put between single quotes, for SQL built in tests.
  std::string Quote(std::string_view value);

  uint64_t ThreadId() const { return connection_ ? mysql_thread_id(connection_.get()) : 0; }
  MYSQL* handle() const { return connection_.get(); }

 private:
  struct Closer {
    void operator()(MYSQL* connection) const { mysql_close(connection); }
  };
  std::string socket_;
  std::unique_ptr<MYSQL, Closer> connection_;
};

// One row of the general query log.
struct LogEntry {
  std::string command;   // "Connect", "Query", "Quit", ...
  std::string argument;  // the SQL text for "Query"
  bool operator==(const LogEntry&) const = default;
};

// Shows a LogEntry in test failure messages.
inline void PrintTo(const LogEntry& entry, std::ostream* os) {
  *os << entry.command << " \"" << entry.argument << "\"";
}

// Everything the log holds for connection `threadId`, oldest first.
// REQUIRES: admin is connected as the administrator.
std::vector<LogEntry> LoggedCommands(TestClient* admin, uint64_t threadId);

// The SQL texts (command "Query") of connection `threadId`, oldest first.
std::vector<std::string> LoggedQueries(TestClient* admin, uint64_t threadId);

// The SQL texts of every connection of `user`, oldest first.
std::vector<std::string> LoggedQueriesOfUser(TestClient* admin, std::string_view user);

// The arguments of the Connect lines of account `user` ("user@host on DB using ..."), oldest
// first: every connection of that account that the server logged, whichever process made it.
std::vector<std::string> LoggedConnectsOfUser(TestClient* admin, std::string_view user);

// Everything the log holds for the connections of `user` (its Connect lines too), oldest first.
std::vector<LogEntry> LoggedCommandsOfUser(TestClient* admin, std::string_view user);

// The connection that most recently sent a SQL text containing `fragment`, or
// 0. Finds a connection opened by another process (e.g. the tool) when its
// statement carries a marker of the test's own.
uint64_t FindLoggedThread(TestClient* admin, std::string_view fragment);

// Polls the log for up to `timeoutMs` until connection `threadId` has logged
// `command` (e.g. "Quit", which the server logs after the client has gone).
bool WaitForLoggedCommand(TestClient* admin, uint64_t threadId, std::string_view command,
                          int timeoutMs = 5000);

// Makes DEVAZOVI.<table> a fresh InnoDB copy of the template table `items`.
// Returns 0 or the library's error number.
// REQUIRES: admin is connected as the administrator; table is a plain name.
uint32_t ResetTable(TestClient* admin, std::string_view table);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TEST_SERVER_H_
