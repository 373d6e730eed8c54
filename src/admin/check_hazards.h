// The checks of veldrano-admin check that look past whether a run goes through, at what it would
// do: each adds findings, a warning where a run would go through but might hurt, a failure where
// it would not go through.
//
//   CheckTransport: over TCP without TLS, or TLS without a verified server certificate, the
//     password and the data can be read or changed on the way: a warning naming the options
//     that verify the server (ssl-verify-server-cert with ssl-ca).
//   CheckReach: an UPDATE or DELETE without WHERE (or LIMIT) changes every row of its table, as
//     does one whose condition the server estimates to reach at least as many rows as the table
//     holds (counted up to the estimate, so the count reads no more rows than the statement
//     would): a warning "changes every row of TABLE".
//   CheckCall: a CALL is not explained by the server (and preparing one checks nothing), so the
//     procedure is looked up in information_schema.ROUTINES, which lists only the routines the
//     account has some right on, and the account's EXECUTE right is looked for globally, on the
//     procedure's database (information_schema) and on the procedure (SHOW GRANTS). A procedure
//     that is not listed, or listed without an EXECUTE right, fails the check: the run would
//     fail with 1305 (no such procedure) or 1370 (no right). Rights that come only through a
//     role that is not active are not seen.
// Everything here only reads; nothing is changed or committed.
#ifndef VELDRANO_ADMIN_CHECK_HAZARDS_H_
#define VELDRANO_ADMIN_CHECK_HAZARDS_H_

#include <string>
#include <vector>

#include "admin/check_findings.h"
#include "db/connection_options.h"
#include "db/database_session.h"
#include "db/session_report.h"

namespace veldrano {

void CheckTransport(const ConnectionFacts& facts, const ConnectionOptions& options,
                    CheckFindings* findings);

// `plan` is the server's plan for `statement` (empty when it could not be had).
// REQUIRES: dbConnect on `session` succeeded.
void CheckReach(DatabaseSession* session, const std::string& statement,
                const std::vector<PlanRow>& plan, CheckFindings* findings);

// REQUIRES: dbConnect on `session` succeeded; `statement` is a CALL.
void CheckCall(DatabaseSession* session, const std::string& statement, CheckFindings* findings);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_CHECK_HAZARDS_H_
