// The process exit codes by which callers learn how a run ended.
//
// 0 and 58 are historical: 0 means the connection failed, 58 that the
// statement ran and was committed. 4 promises that nothing of the statement is
// in the database; 5 that the caller must check before running it again.
// Callers rely on every value below.
#ifndef VELDRANO_DRIVER_EXIT_CODES_H_
#define VELDRANO_DRIVER_EXIT_CODES_H_

namespace veldrano {

inline constexpr int kExitConnectFailed = 0;
inline constexpr int kExitWrongArgumentCount = 1;
inline constexpr int kExitOutOfMemory = 2;
inline constexpr int kExitNoStatement = 3;
inline constexpr int kExitStatementFailed = 4;  // the statement or its COMMIT failed
inline constexpr int kExitCommitUnknown = 5;    // COMMIT sent, its answer lost
inline constexpr int kExitCommitted = 58;

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_EXIT_CODES_H_
