// The numbers of a progress report. No Windows headers: built and tested
// natively too.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace filedl {

// done × 100 ÷ total, truncated towards zero (64-bit, so files beyond 21 MB do
// not overflow), saturated to int32. A total of 0 or less gives 0: there is
// nothing to measure against (a completed download still reports 100 in its
// own completion report, an empty body included).
std::int32_t Percent(std::int64_t done, std::int64_t total);

// Bytes received ÷ seconds elapsed ÷ 1024, rounded half away from zero:
// kibibytes per second. 0 when no time has elapsed yet (no rate can be told).
std::int32_t SpeedKiBPerSecond(std::int64_t received, std::uint64_t elapsedMs);

// The report thinning: true when `percent` is a new whole percent to report.
// A percent that differs from `lastPercent` is stored there; 100 is stored
// but not reported (only the completion reports 100).
bool TakeNewPercent(std::int32_t& lastPercent, std::int32_t percent);

// The body length an answer announces, from the text of its Content-Length
// header: decimal digits, blanks around them allowed. Nothing for any other
// text (a sign, a fraction, a second number) or a value beyond 64 bits.
std::optional<std::uint64_t> ContentLengthValue(std::string_view text);

// The first byte position of a Content-Range value ("bytes 1000-1999/5000",
// blanks around the parts allowed, "bytes" in any case): where the body sent
// with a 206 begins in the file. Nothing for any other text.
std::optional<std::uint64_t> ContentRangeStart(std::string_view text);

// True when a file of `offset` bytes already present plus `length` announced
// bytes fits the download's counters (32-bit signed, 2^31 - 1 at most).
bool FitsDownloadCounters(std::uint64_t length, std::int64_t offset);

}  // namespace filedl
