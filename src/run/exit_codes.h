// The process exit codes by which callers learn how a run ended: the one table, read by veldrano,
// which ends with them, and by veldrano-admin check, which says which one a run would end with.
// The layers below the run report problems (settings/problem.h), never exit codes.
//
// 0 and 58 are historical: 0 means the connection failed (or was not tried, LOGIN being empty),
// 58 that the statement ran and was committed. 4 promises that nothing of the statement is in the
// database; 5 that the caller must check before running it again. Callers rely on every value
// below.
#ifndef VELDRANO_RUN_EXIT_CODES_H_
#define VELDRANO_RUN_EXIT_CODES_H_

namespace veldrano {

inline constexpr int kExitConnectFailed = 0;
inline constexpr int kExitWrongArgumentCount = 1;
inline constexpr int kExitOutOfMemory = 2;
inline constexpr int kExitNoStatement = 3;
inline constexpr int kExitStatementFailed = 4;  // the statement or its COMMIT failed
inline constexpr int kExitCommitUnknown = 5;    // COMMIT sent, its answer lost
inline constexpr int kExitCommitted = 58;

}  // namespace veldrano

#endif  // VELDRANO_RUN_EXIT_CODES_H_
