// What settling a COMMIT whose answer was lost needs from the client library beyond plain
// statements: the connection's thread id, known since the handshake (no round trip), and rows of
// name/value pairs as SHOW STATUS and SHOW VARIABLES return them.
//
// Nothing here prints; failures report through DatabaseSession::problem as in
// database_session.h.
#ifndef VELDRANO_DB_OUTCOME_PROBE_H_
#define VELDRANO_DB_OUTCOME_PROBE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database_session.h"

namespace veldrano {

// The server's thread id of the session's connection (what CONNECTION_ID() returns there), as the
// server announced it when the connection was made; 0 without a connection.
uint64_t dbConnectionId(const DatabaseSession& session);

// Runs `text` and fills *rows with the first two columns of every row of its first result
// ("" for NULL). Fails when the server refuses the text or its result has fewer than two columns.
// REQUIRES: session->connection is set.
DbResult dbQueryPairs(DatabaseSession* session, std::string_view text,
                      std::vector<std::pair<std::string, std::string>>* rows);

}  // namespace veldrano

#endif  // VELDRANO_DB_OUTCOME_PROBE_H_
