#include "filedl/DownloadMaths.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Percent, TruncatesTowardsZeroWithoutOverflow) {
  struct Case {
    std::int64_t done, total;
    std::int32_t percent;
  };
  const Case cases[] = {
      {0, 1000, 0},
      {9, 1000, 0},
      {10, 1000, 1},
      {999, 1000, 99},
      {1000, 1000, 100},
      {1500, 1000, 150},                   // more than announced: reported like any other
      {2'000'000'000, 2'100'000'000, 95},  // done × 100 is beyond 32 bits
      {0, 0, 0},                           // an empty body has nothing to measure against
      {5, 0, 0},
      {std::numeric_limits<std::int32_t>::max(), 1, std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filedl::Percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(Speed, KibibytesPerSecondRoundedHalfAwayFromZero) {
  struct Case {
    std::int64_t received;
    std::uint64_t ms;
    std::int32_t speed;
  };
  const Case cases[] = {
      {1024, 1000, 1},
      {1536, 1000, 2},  // 1.5 rounds up
      {1535, 1000, 1},
      {512, 1000, 1},  // 0.5 rounds up
      {511, 1000, 0},
      {1024 * 1024, 500, 2048},  // half a second
      {0, 1000, 0},
      {16384, 0, 0},  // no time elapsed: no rate to tell
      {4'000'000'000, 1, std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filedl::SpeedKiBPerSecond(c.received, c.ms), c.speed) << c.received << " in " << c.ms;
}

TEST(TakeNewPercent, ReportsEachNewPercentButHundred) {
  std::int32_t last = 7;
  EXPECT_FALSE(filedl::TakeNewPercent(last, 7));  // same as the previous download's last one
  EXPECT_TRUE(filedl::TakeNewPercent(last, 8));
  EXPECT_EQ(last, 8);
  EXPECT_FALSE(filedl::TakeNewPercent(last, 8));
  EXPECT_FALSE(filedl::TakeNewPercent(last, 100));  // stored, left to the completion
  EXPECT_EQ(last, 100);
  EXPECT_TRUE(filedl::TakeNewPercent(last, 3));  // a new download starts low again
  EXPECT_TRUE(filedl::TakeNewPercent(last, 101));
}

}  // namespace
