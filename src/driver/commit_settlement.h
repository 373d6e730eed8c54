// Settles a COMMIT whose answer was lost (2013 or 2006 after it was sent) for a run that wrote an
// outcome marker (outcome_marker.h): was the transaction committed or not?
//
// Until the marker's deadline (outcome-deadline seconds from the call) the run connects again to
// the same host with the same account and options, with timeouts cut to the time left, and on
// each connection:
//   - A single server: unless the server restarted since the run connected (its Uptime is shorter
//     than the time since then; a restart ended the old connection), the run's old connection is
//     looked for in the process list and, while it is there, ended with KILL CONNECTION (1094,
//     already gone, is fine) and waited for: a COMMIT still on its way could otherwise take effect
//     after the marker was read. Then the marker is read: present means committed.
//   - A cluster node (wsrep_on): only on a node that is Primary and Synced, with
//     wsrep_sync_wait = 1 so that the read sees every transaction the cluster committed before
//     it. Present means committed. Absent is made final by writing the same marker from the new
//     connection and committing it: certification then refuses the old transaction should its
//     COMMIT still arrive at its node, whichever node that is (a balancer may put the new
//     connection on another one). A duplicate key means the old transaction committed after all;
//     a lock held on the marker on this node means the old transaction is still open here, and
//     the old connection is ended as above before the next try.
// Whatever fails (no connection, a node not ready, a conflict) is tried again after a short pause
// on a new connection. If the copy's own COMMIT answer is lost, a marker found later could be
// either one: the outcome stays unknown.
#ifndef VELDRANO_DRIVER_COMMIT_SETTLEMENT_H_
#define VELDRANO_DRIVER_COMMIT_SETTLEMENT_H_

#include <cstdint>

#include "driver/outcome_marker.h"

namespace veldrano {

enum class CommitOutcome { kCommitted, kNotCommitted, kUnknown };

// True when `error`, the failed COMMIT's number, means that its answer was lost on the way.
bool CommitAnswerLost(uint32_t error);

CommitOutcome SettleLostCommit(const OutcomeMarker& marker);

// True when a server that has been up `uptimeSeconds` (whole seconds, rounded down) must have
// started after a connection made `sinceConnectMs` milliseconds ago.
bool RestartedSince(uint64_t uptimeSeconds, int64_t sinceConnectMs);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_COMMIT_SETTLEMENT_H_
