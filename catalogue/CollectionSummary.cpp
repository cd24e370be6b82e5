/*
 * Formats the caption a collection run ends with: the number of rows, then any pages that could
 * not be fetched.
 */
#include "catalogue/CollectionSummary.h"

#include "text/Text.h"

std::string CollectionSummary(std::int64_t rows, const std::vector<std::int64_t>& lostPages) {
  std::string summary = "采集到" + text::DecimalText(rows) + "个压缩包";
  if (lostPages.empty()) return summary;
  // One lost page is named without a count.
  if (lostPages.size() == 1) return summary + "，第" + text::DecimalText(lostPages.front()) + "页未取到";
  summary += "，" + text::DecimalText(static_cast<std::int64_t>(lostPages.size())) + "页未取到：第";
  // Only the first NAMED_LOST_PAGES are named: lost pages 2, 3, 4, 8, 9 give "，5页未取到：第2、3、4页等".
  for (std::size_t i = 0; i < lostPages.size() && i < NAMED_LOST_PAGES; ++i)
    summary += (i == 0 ? "" : "、") + text::DecimalText(lostPages[i]);
  // With exactly three lost pages the caption ends in "页", without "等".
  return summary + (lostPages.size() > NAMED_LOST_PAGES ? "页等" : "页");
}
