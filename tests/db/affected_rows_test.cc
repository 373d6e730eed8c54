#include <cstdint>

#include <gtest/gtest.h>

#include "db/database_session.h"

namespace veldrano {
namespace {

TEST(JudgeAffectedRows, TestsTheWholeCount) {
  struct Case {
    uint64_t affectedRows;
    UpdateResult result;
  };
  const Case cases[] = {
      {0, UpdateResult::kNoRowChanged},
      {1, UpdateResult::kRowsChanged},
      {1000, UpdateResult::kRowsChanged},
      {uint64_t{1} << 32, UpdateResult::kRowsChanged},  // zero in the low 32 bits
      {uint64_t{1} << 63, UpdateResult::kRowsChanged},
      {UINT64_MAX - 1, UpdateResult::kRowsChanged},
      {UINT64_MAX, UpdateResult::kFailed},  // the library's error marker
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeAffectedRows(c.affectedRows), c.result) << c.affectedRows;
  }
}

}  // namespace
}  // namespace veldrano
