#include "download/PackTexts.h"

#include "text/Text.h"
#include "ui/ListColumns.h"

namespace download {

std::string LinkFromCapture(std::string_view captured) {
  if (captured.size() <= static_cast<std::size_t>(LINK_TAIL_BYTES)) return {};
  return std::string(captured.substr(0, captured.size() - LINK_TAIL_BYTES));
}

std::string ProgressText(std::int32_t percent) {
  return STATUS_PROGRESS_PREFIX + text::DecimalText(percent) + "%";
}

std::string QueueCaption(int position, int count) {
  return "全部下载" + text::DecimalText(position) + "/" + text::DecimalText(count);
}

bool IsCompletionReport(std::int32_t total, std::int32_t done, std::int32_t percent) {
  return percent == 100 && (total != 0 || done == 0);
}

}  // namespace download
