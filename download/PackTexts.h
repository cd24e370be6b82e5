// The texts of a pack download: the link cut from a detail page, the status
// and caption texts. Plain computation on GBK texts, no Windows headers: built
// and tested natively too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace download {

// Bytes that follow the bare link in the text the link pattern captures.
inline constexpr int LINK_TAIL_BYTES = 22;

// The archive link in a captured text: all but its last LINK_TAIL_BYTES bytes,
// empty when it has no more than that.
std::string LinkFromCapture(std::string_view captured);

// The status of a progress report: STATUS_PROGRESS_PREFIX, N, "%".
std::string ProgressText(std::int32_t percent);

// True for the report that ends a completed transfer: percent 100 with a
// total, or the empty archive's (0, 0, 100). A failure report has total 0 and
// bytes behind it, even when all announced bytes had arrived (percent 100).
bool IsCompletionReport(std::int32_t total, std::int32_t done, std::int32_t percent);

// "全部下载" i "/" n.
std::string QueueCaption(int position, int count);

}  // namespace download
