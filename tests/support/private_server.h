// A throwaway database server of a test program's own, for tests that need a server configured
// differently from the shared fixture's (other server options, a global SQL mode they change).
//
// The constructor runs `test-server start DIR -- OPTIONS...` (tests/support/test-server) in a
// fresh directory under /tmp; the destructor runs `test-server stop DIR`, which stops the server
// by its recorded process id and removes DIR. The server holds the database, tables and
// accounts the script describes and listens on DIR/mysqld.sock only; reach it with
// TestClient(socket()) and, for a run of the tool, MYSQL_UNIX_PORT=socket().
//
// Starting takes a second or two: start one per test suite (SetUpTestSuite), not per test.
// Reports failure through started() and problem(); never throws.
#ifndef VELDRANO_TESTS_SUPPORT_PRIVATE_SERVER_H_
#define VELDRANO_TESTS_SUPPORT_PRIVATE_SERVER_H_

#include <string>
#include <vector>

namespace veldrano::test_support {

class PrivateServer {
 public:
  // Starts the server with `serverOptions` added to the script's own mariadbd options.
  explicit PrivateServer(const std::vector<std::string>& serverOptions = {});
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool started() const { return started_; }
  // Why the start failed (the script's messages); empty after a successful start.
  const std::string& problem() const { return problem_; }
  const std::string& dir() const { return dir_; }
  std::string socket() const { return dir_ + "/mysqld.sock"; }

 private:
  std::string dir_;
  bool started_ = false;
  std::string problem_;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_PRIVATE_SERVER_H_
