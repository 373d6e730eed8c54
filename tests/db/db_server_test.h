// The shared server fixture (support/server_test.h) with connections made the way the tool
// makes them, for the db tests.
#ifndef VELDRANO_TESTS_DB_DB_SERVER_TEST_H_
#define VELDRANO_TESTS_DB_DB_SERVER_TEST_H_

#include "db/database_session.h"
#include "server_test.h"
#include "test_server.h"

namespace veldrano {

class DbServerTest : public test_support::ServerTest {
 protected:
  // Connects `session` the way the tool does: host "localhost", port and
  // socket from the client library's defaults.
  DbResult Connect(DatabaseSession* session) {
    return dbConnect(session, test_support::kTestUser, test_support::kTestPassword, "localhost",
                     test_support::kTestDatabase);
  }
};

}  // namespace veldrano

#endif  // VELDRANO_TESTS_DB_DB_SERVER_TEST_H_
