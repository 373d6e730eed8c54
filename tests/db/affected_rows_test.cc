#include <cstdint>

#include <gtest/gtest.h>

#include "db/transaction.h"

namespace veldrano {
namespace {

TEST(AffectedRowsStatus, TestsTheWholeCount) {
  struct Case {
    uint64_t affectedRows;
    int status;
  };
  const Case cases[] = {
      {0, kDbNoRowChanged},
      {1, 0},
      {1000, 0},
      {uint64_t{1} << 32, 0},  // zero in the low 32 bits
      {uint64_t{1} << 63, 0},
      {UINT64_MAX - 1, 0},
      {UINT64_MAX, kDbStatementFailed},  // the library's error marker
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AffectedRowsStatus(c.affectedRows), c.status) << c.affectedRows;
  }
}

}  // namespace
}  // namespace veldrano
