#include "driver/commit_settlement.h"

#include <gtest/gtest.h>

#include "driver/outcome_marker.h"

namespace veldrano {
namespace {

// The server counts Uptime in whole seconds, so it may show up to a second less than the truth:
// only an Uptime a whole second short of the time since the connect means a restart (after
// which the old connection's thread id means nothing).
TEST(RestartedSince, UptimeAgainstTimeSinceConnect) {
  struct Case {
    uint64_t uptime;
    int64_t sinceConnectMs;
    bool restarted;
  };
  const Case cases[] = {
      {100, 5000, false}, {5, 5000, false}, {4, 4999, false}, {4, 5000, true},
      {3, 5000, true},    {0, 999, false},  {0, 1000, true},  {0, -5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RestartedSince(c.uptime, c.sinceConnectMs), c.restarted)
        << c.uptime << " s up, connected " << c.sinceConnectMs << " ms ago";
}

TEST(CommitAnswerLost, OnlyLostAnswers) {
  EXPECT_TRUE(CommitAnswerLost(2013));
  EXPECT_TRUE(CommitAnswerLost(2006));
  EXPECT_FALSE(CommitAnswerLost(1213));
  EXPECT_FALSE(CommitAnswerLost(1180));
}

TEST(QuoteTableName, EachPartInBackquotes) {
  EXPECT_EQ(QuoteTableName("outcomes"), "`outcomes`");
  EXPECT_EQ(QuoteTableName("db_1.run$o"), "`db_1`.`run$o`");
}

}  // namespace
}  // namespace veldrano
