// How long a pumping wait lasts for each unit.
#include <gtest/gtest.h>

#include <limits>

#include "download/DelayTime.h"

namespace {

TEST(DelayTime, UnitsAndDueTimes) {
  struct Case {
    std::int32_t interval;
    std::int64_t unit;
    std::int64_t due;
    std::uint32_t ms;
  };
  const Case cases[] = {
      {300, 0, -3000000, 300},
      {2, 1, -20000000, 2000},
      {1, 2, -600000000, 60000},
      {1, 3, -36000000000, 3600000},
      {3, 250, -7500000, 750},  // any other unit counts its own milliseconds
      {0, 1, 0, 0},
      {-5, 0, 50000, 0},  // a negative interval is due at once
      {5, -2, 100000, 0},
      // Beyond 32 bits of milliseconds.
      {2000000, 3, -72000000000000000, 4294967294u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download::DueTime(c.interval, c.unit), c.due) << c.interval << " x " << c.unit;
    EXPECT_EQ(download::WaitMilliseconds(c.interval, c.unit), c.ms) << c.interval << " x " << c.unit;
  }
  EXPECT_EQ(download::UnitMilliseconds(0), 1);
  EXPECT_EQ(download::UnitMilliseconds(3), 3600000);
  EXPECT_EQ(download::UnitMilliseconds(-7), -7);
}

TEST(DelayTime, HugeProductsSaturate) {
  constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
  constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(download::DueTime(max32, max64), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(download::DueTime(-max32, max64), max64);
  EXPECT_EQ(download::WaitMilliseconds(max32, max64), 4294967294u);
}

}  // namespace
