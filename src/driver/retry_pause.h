// Waits before a rolled-back run is tried again.
//
// The pause grows with each attempt and is randomised, so that runs that collided do not collide
// again in step: attempt k (from 1) waits between 0.5 and 1.5 times kRetryPauseBaseMs * 2^(k-1).
#ifndef VELDRANO_DRIVER_RETRY_PAUSE_H_
#define VELDRANO_DRIVER_RETRY_PAUSE_H_

namespace veldrano {

inline constexpr unsigned kRetryPauseBaseMs = 50;

// The pause before attempt `attempt` (from 1), for a random fraction `spread` in [0, 1).
unsigned RetryPauseMs(int attempt, double spread);

// Sleeps for the pause before attempt `attempt`, with a spread of its own.
void PauseBeforeRetry(int attempt);

// Sleeps for `ms` milliseconds: the platform's part (retry_pause_posix.cc, retry_pause_windows.cc).
void SleepMilliseconds(unsigned ms);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RETRY_PAUSE_H_
