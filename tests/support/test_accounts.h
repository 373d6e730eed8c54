// Database accounts of a test's own on a throwaway server (test_server.h), so that the server's
// general log of such an account is exactly that test's, or that run's, traffic. They are made
// through an administrator connection and dropped again, whatever the test's outcome, when the
// TestAccounts object dies or DropAll() is called.
//
// Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_TEST_ACCOUNTS_H_
#define VELDRANO_TESTS_SUPPORT_TEST_ACCOUNTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "test_server.h"

namespace veldrano::test_support {

struct AccountSpec {
  std::string user;
  std::string host = "localhost";
  std::string password = kTestPassword;
  std::string privileges = "ALL";  // granted on the test database, DEVAZOVI.*
  bool requireSsl = false;         // the server refuses the account any connection without TLS
};

class TestAccounts {
 public:
  // REQUIRES: `admin` is connected as the administrator and outlives this object.
  explicit TestAccounts(TestClient* admin) : admin_(admin) {}
  ~TestAccounts() { DropAll(); }
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;

  // Creates the account `wanted` and grants it its privileges. Returns 0 or the library's error
  // number; the account is dropped later even when a step failed.
  uint32_t Create(const AccountSpec& wanted);

  // Drops every account made here so far.
  void DropAll();

 private:
  TestClient* admin_;
  std::vector<std::string> accounts_;  // as SQL names them: 'user'@'host'
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TEST_ACCOUNTS_H_
