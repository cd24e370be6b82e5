#include "filedl/DownloadMaths.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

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
      {3'000'000'000, 6'000'000'000, 50},  // a total beyond 32 bits: cut to 32, 175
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
      {5'000'000'000, 1000, 4'882'813},  // 4882812.5 KiB/s: received is beyond 32 bits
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

// What a 206 says it sends: where its body begins and ends in the file, and
// the file's length.
TEST(ContentRange, TheRangeSentAndTheFilesLength) {
  using filedl::ContentRange;
  const std::pair<const char*, std::optional<ContentRange>> cases[] = {
      {"bytes 1000-299999/300000", ContentRange{1000, 299999, 300000}},
      {"bytes 0-9/10", ContentRange{0, 9, 10}},
      {"  Bytes\t7-7/*  ", ContentRange{7, 7, std::nullopt}},
      {"bytes 7-7/ * ", ContentRange{7, 7, std::nullopt}},
      {"bytes 0-18446744073709551614/18446744073709551615",
       ContentRange{0, 18446744073709551614u, 18446744073709551615u}},
      {"bytes 5-4/10", std::nullopt},   // a range that ends before it begins
      {"bytes 0-10/10", std::nullopt},  // past the file's end
      {"bytes 0-9/9", std::nullopt},
      {"bytes */300000", std::nullopt},
      {"bytes 1000-/300000", std::nullopt},
      {"bytes 1000-2000/", std::nullopt},
      {"bytes 1000-2000/3000x", std::nullopt},
      {"bytes 1000-2000/**", std::nullopt},
      {"bytes 0-1/18446744073709551616", std::nullopt},  // beyond 64 bits
      {"bytes=1000-2000/3000", std::nullopt},
      {"items 1-2/3", std::nullopt},
      {"bytes -5-10/20", std::nullopt},
      {"bytes 1000-2000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, range] : cases)
    EXPECT_EQ(filedl::ContentRangeOf(text), range) << "'" << text << "'";
}

// A resume from 1000 of a file of 5000 bytes takes only bytes 1000 to 4999.
TEST(ContentRange, AResumeTakesOnlyAllTheRestOfItsFile) {
  struct Case {
    const char* range;
    std::uint64_t length;
    bool rest;
  };
  const Case cases[] = {
      {"bytes 1000-4999/5000", 4000, true},
      {"bytes 1000-1999/5000", 1000, false},  // short: the file would be put in place with a hole
      {"bytes 1000-4999/6000", 4000, false},  // a file of another length
      {"bytes 1000-4999/*", 4000, false},     // a length nobody knows
      {"bytes 0-3999/5000", 4000, false},     // from another place
      {"bytes 999-4998/5000", 4000, false},
      {"bytes 1000-4999/5000", 3000, false},  // fewer bytes announced than the range holds
      {"bytes 1000-4999/5000", 5000, false},
      {"bytes 1000-1000/1001", 1, true},
  };
  for (const auto& c : cases) {
    const auto range = filedl::ContentRangeOf(c.range);
    ASSERT_TRUE(range) << c.range;
    EXPECT_EQ(filedl::IsRestOfFile(*range, 1000, c.length), c.rest)
        << c.range << ", " << c.length << " bytes";
  }
  const auto tail = filedl::ContentRangeOf("bytes 1000-18446744073709551614/18446744073709551615");
  ASSERT_TRUE(tail);
  EXPECT_FALSE(filedl::IsRestOfFile(*tail, 1000, 18446744073709551615u)) << "a length that wraps";
  EXPECT_FALSE(filedl::IsRestOfFile(*filedl::ContentRangeOf("bytes 0-0/1"), -1, 2));
  EXPECT_FALSE(filedl::IsRestOfFile(*filedl::ContentRangeOf("bytes 0-0/1"), 0, 0));
}

TEST(ContentLength, TheFileMustFitTheThirtyTwoBitCounters) {
  struct Case {
    std::uint64_t length;
    std::int64_t offset;
    bool fits;
  };
  const Case cases[] = {
      {0, 0, true},
      {2147483647u, 0, true},
      {2147483648u, 0, false},
      {4294967295u, 0, false},
      {4294967296u, 0, false},
      {4294967306u, 0, false},  // 10 when cut to 32 bits
      {4294967296u + 1000u, 1000, false},
      {2147482647u, 1000, true},
      {2147482648u, 1000, false},  // fits alone, not with the offset
      {0, 2147483647, true},
      {0, 2147483648LL, false},  // a partial file of 2 GiB
      {18446744073709551615u, 1, false},
      {10, -1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filedl::FitsDownloadCounters(c.length, c.offset), c.fits) << c.length << " + " << c.offset;
}

}  // namespace
