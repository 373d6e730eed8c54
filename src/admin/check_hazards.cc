/*
 * Looks at what a run would do beyond whether it goes through, adding warnings or failures to a
 * CheckFindings. CheckTransport decides from the connection facts and options alone. CheckReach
 * compares the server's row estimate for an UPDATE or DELETE with a count of the table that stops
 * just past that estimate. CheckCall looks up the procedure and the account's EXECUTE right
 * through information_schema and SHOW GRANTS. Literal and QuotedName build the text those queries
 * and the grant comparison need.
 */
#include "admin/check_hazards.h"

#include <charconv>
#include <cstdint>

#include "db/escaping.h"
#include "run/exit_codes.h"
#include "statement/statement_shape.h"

namespace veldrano {
namespace {

constexpr char kVerifyOptions[] =
    "set ssl-verify-server-cert (with ssl-ca naming the CA that signed the server's certificate)";

// `text` as a string literal for `session`, or "" when it cannot be escaped.
std::string Literal(DatabaseSession* session, const std::string& text) {
  std::string escaped;
  // A literal always has its quotes, even for empty text, so "" can only mean that escaping
  // failed; callers then skip the query.
  return dbEscapeString(session, text, &escaped) ? "'" + escaped + "'" : "";
}

// `name` between backticks, as the server writes names in its grants.
std::string QuotedName(const std::string& name) {
  // A backtick inside the name is doubled, so a`b becomes `a``b`, the form the grant text is
  // compared with.
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') {
      quoted += c;
    }
  }
  return quoted + "`";
}

bool ParseCount(const std::string& text, uint64_t* count) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *count);
  // The whole text must be digits: "12" parses; "12 ", "-1" and "" do not.
  return error == std::errc() && at == end && !text.empty();
}

// The account's EXECUTE right on procedure `name` of `schema`, on every procedure of `schema`
// or globally: from information_schema's privilege tables and, for a right on the procedure
// itself, from the account's grants ("GRANT EXECUTE ON PROCEDURE `db`.`p` TO ...").
bool HasExecuteRight(DatabaseSession* session, const std::string& schema, const std::string& name) {
  // When the schema cannot be escaped, the information_schema query is skipped and only SHOW
  // GRANTS is searched.
  const std::string schemaLiteral = Literal(session, schema);
  std::string count;
  if (!schemaLiteral.empty() &&
      dbQueryValue(session,
                   "SELECT (SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE "
                   "PRIVILEGE_TYPE = 'EXECUTE') + (SELECT COUNT(*) FROM "
                   "information_schema.SCHEMA_PRIVILEGES WHERE PRIVILEGE_TYPE = 'EXECUTE' AND "
                   "TABLE_SCHEMA = " +
                       schemaLiteral + ")",
                   &count) == DbResult::kOk &&
      count != "0") {
    // A nonzero sum means a global or schema-wide EXECUTE row, which covers every procedure of the
    // schema.
    return true;
  }
  std::vector<std::string> grants;
  if (dbQueryColumn(session, "SHOW GRANTS", &grants) != DbResult::kOk) {
    return false;
  }
  // For schema db and procedure p this is " ON PROCEDURE `db`.`p` TO ".
  const std::string onProcedure =
      " ON PROCEDURE " + QuotedName(schema) + "." + QuotedName(name) + " TO ";
  for (const std::string& grant : grants) {
    const size_t on = grant.find(onProcedure);
    // EXECUTE is looked for only before the ON, so a schema or procedure name that contains the
    // word does not count.
    if (on != std::string::npos && grant.substr(0, on).find("EXECUTE") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

void CheckTransport(const ConnectionFacts& facts, const ConnectionOptions& options,
                    CheckFindings* findings) {
  // The two cases exclude each other; an unencrypted connection that is not over TCP gets no
  // warning.
  if (facts.overTcp && facts.tlsCipher.empty()) {
    findings->Warn(
        "the connection over TCP is not encrypted: the password and the data travel in clear; " +
        std::string(kVerifyOptions) + " to encrypt it and verify the server");
  } else if (!facts.tlsCipher.empty() && !options.sslVerifyServerCert) {
    findings->Warn(
        "TLS without a verified server certificate: any server on the way can pose as this one; " +
        std::string(kVerifyOptions) + " to verify it");
  }
}

void CheckReach(DatabaseSession* session, const std::string& statement,
                const std::vector<PlanRow>& plan, CheckFindings* findings) {
  const StatementShape shape = DescribeStatementShape(statement);
  // Any verb but UPDATE and DELETE leaves no finding here.
  if (shape.verb != "UPDATE" && shape.verb != "DELETE") {
    return;
  }
  const std::string table = shape.table.empty() ? "its tables" : shape.table;
  // An unbounded statement is warned about without consulting the plan or the table.
  if (!shape.bounded) {
    findings->Warn("changes every row of " + table + ": the " + shape.verb + " has no WHERE");
    return;
  }
  // Bounded, but with no known table, there is nothing to compare the plan with.
  if (shape.table.empty()) {
    return;
  }
  std::string schema;
  std::string name;
  SplitQualifiedName(shape.table, &schema, &name);
  for (const PlanRow& row : plan) {
    uint64_t estimate = 0;
    // Plan rows name the table without its schema, hence the split; the first row for the table
    // with a numeric estimate decides, and any later ones are not read.
    if (row.table != name || !ParseCount(row.rows, &estimate)) {
      continue;
    }
    // Counting stops one row past the estimate: a table with more rows is not read to its end.
    std::string counted;
    uint64_t rows = 0;
    // With an estimate of 100 the count reads at most 101 rows; 101 means the table holds more
    // than the estimate, and no warning follows.
    if (dbQueryValue(session,
                     "SELECT COUNT(*) FROM (SELECT 1 FROM " + shape.table + " LIMIT " +
                         std::to_string(estimate + 1) + ") AS counted_rows",
                     &counted) != DbResult::kOk ||
        !ParseCount(counted, &rows)) {
      // A failed count is a plain finding, not a warning, so it does not fail a --strict check.
      findings->Say("explain", "the rows of " + shape.table + " could not be counted: " +
                                   std::to_string(session->problem.code) + " " +
                                   session->problem.message);
      return;
    }
    // An estimate of 100 against a table of 80 rows warns; against 101 counted rows it does not.
    if (estimate >= rows) {
      findings->Warn("changes every row of " + shape.table + ": the server estimates " +
                     std::to_string(estimate) + " row(s) for its condition, and the table has " +
                     std::to_string(rows));
    }
    return;
  }
}

void CheckCall(DatabaseSession* session, const std::string& statement, CheckFindings* findings) {
  const StatementShape shape = DescribeStatementShape(statement);
  // Said before any lookup, so it appears even when the statement names no procedure.
  findings->Say("explain", "not explained: the server explains no CALL");
  if (shape.procedure.empty()) {
    return;
  }
  std::string schema;
  std::string name;
  SplitQualifiedName(shape.procedure, &schema, &name);
  // An unqualified procedure is looked for in the session's current database.
  const std::string schemaLiteral = schema.empty() ? "DATABASE()" : Literal(session, schema);
  const std::string nameLiteral = Literal(session, name);
  if (schemaLiteral.empty() || nameLiteral.empty()) {
    // When a name cannot be escaped, the procedure is neither looked up nor failed.
    return;
  }
  std::string listed;
  std::string schemaName;
  // Selecting the schema literal turns DATABASE() into the actual name, which HasExecuteRight
  // needs both for its literal and for the grant text.
  if (dbQueryValue(session,
                   "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_TYPE = "
                   "'PROCEDURE' AND ROUTINE_SCHEMA = " +
                       schemaLiteral + " AND ROUTINE_NAME = " + nameLiteral,
                   &listed) != DbResult::kOk ||
      dbQueryValue(session, "SELECT " + schemaLiteral, &schemaName) != DbResult::kOk) {
    findings->Say("call",
                  "the procedure could not be looked up: " + std::to_string(session->problem.code) +
                      " " + session->problem.message);
    return;
  }
  // Listed with the right passes; listed without it, or not listed, fails the check with
  // kExitStatementFailed, and the messages give the error codes the server would raise.
  const bool mayExecute = HasExecuteRight(session, schemaName, name);
  const std::string procedure = "procedure " + shape.procedure;
  if (listed != "0") {
    if (mayExecute) {
      findings->Say("call", procedure + " exists, and the account may execute it");
    } else {
      findings->Fail("call",
                     procedure +
                         " exists, but no EXECUTE right of the account on it was found: a "
                         "run would fail (1370)",
                     kExitStatementFailed);
    }
  } else if (mayExecute) {
    // The account may execute every procedure there, so it would see this one if it existed.
    findings->Fail("call", procedure + " does not exist: a run would fail (1305)",
                   kExitStatementFailed);
  } else {
    // information_schema.ROUTINES lists only what the account has some right on.
    findings->Fail("call",
                   procedure +
                       " is not listed in information_schema.ROUTINES and the account "
                       "has no EXECUTE right on it: a run would fail (1305 when it does "
                       "not exist, 1370 when it does)",
                   kExitStatementFailed);
  }
}

}  // namespace veldrano
