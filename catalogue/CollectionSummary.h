// The caption a collection run ends with. No Windows headers: built and
// tested natively too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How many of the pages that could not be fetched the caption names.
inline constexpr std::size_t NAMED_LOST_PAGES = 3;

// "采集到" + the rows in the list + "个压缩包"; when pages could not be
// fetched (`lostPages`, in the order they were asked for), followed by
// "，第5页未取到" for one, or for several their number and the first
// NAMED_LOST_PAGES of them ("，7页未取到：第2、3、4页等"), so that the user
// can collect them again. Short, as the status line is small.
std::string CollectionSummary(std::int64_t rows, const std::vector<std::int64_t>& lostPages);
