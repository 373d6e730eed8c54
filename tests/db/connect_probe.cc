// Runs dbConnect once in a fresh process and prints
// "<status> <error number> <thread id>\n", status 0 when connected and the error
// number otherwise. The client library reads
// MYSQL_UNIX_PORT once per process, so tests that connect through another
// socket run this program with their own environment.
//
// Usage: db_connect_probe LOGIN PASSWORD HOST DATABASE
#include <cstdio>

#include "db/database_session.h"
#include "db/outcome_probe.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: db_connect_probe LOGIN PASSWORD HOST DATABASE\n", stderr);
    return 2;
  }
  veldrano::ClientLibrary library;
  veldrano::DatabaseSession session;
  const bool connected =
      veldrano::dbConnect(&session, argv[1], argv[2], argv[3], argv[4]) == veldrano::DbResult::kOk;
  const int status = connected ? 0 : session.problem.code;
  const unsigned long long threadId = veldrano::dbConnectionId(session);
  std::printf("%d %u %llu\n", status, static_cast<unsigned>(session.problem.code), threadId);
  veldrano::dbClose(&session);
  return 0;
}
