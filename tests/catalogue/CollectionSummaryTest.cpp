// The caption a collection ends with: the count of the list's rows, and the
// pages that could not be fetched.
#include "catalogue/CollectionSummary.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectionSummary, NamesThePagesThatCouldNotBeFetched) {
  struct Case {
    std::int64_t rows;
    std::vector<std::int64_t> lost;
    const char* expected;
  } cases[] = {
      {0, {}, "采集到0个压缩包"},
      {19, {}, "采集到19个压缩包"},
      {9, {5}, "采集到9个压缩包，第5页未取到"},
      {9, {2, 3}, "采集到9个压缩包，2页未取到：第2、3页"},
      {9, {2, 3, 4}, "采集到9个压缩包，3页未取到：第2、3、4页"},
      {11520, {101, 102, 150, 151, 288}, "采集到11520个压缩包，5页未取到：第101、102、150页等"},
  };
  for (const auto& c : cases) EXPECT_EQ(CollectionSummary(c.rows, c.lost), c.expected) << c.expected;
}

}  // namespace
