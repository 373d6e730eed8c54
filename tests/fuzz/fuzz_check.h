// The check of the fuzz targets: a failed property aborts with a message, so both libFuzzer and
// the replay driver report the input that broke it.
#ifndef VELDRANO_TESTS_FUZZ_FUZZ_CHECK_H_
#define VELDRANO_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

#endif  // VELDRANO_TESTS_FUZZ_FUZZ_CHECK_H_
