#include "driver/retry_pause.h"

#include <random>

namespace veldrano {

unsigned RetryPauseMs(int attempt, double spread) {
  const unsigned base = kRetryPauseBaseMs << (attempt > 1 ? attempt - 1 : 0);
  return static_cast<unsigned>(base * (0.5 + spread));
}

void PauseBeforeRetry(int attempt) {
  std::random_device entropy;
  std::minstd_rand generator(entropy());
  const double spread = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
  SleepMilliseconds(RetryPauseMs(attempt, spread));
}

}  // namespace veldrano
