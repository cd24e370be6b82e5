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

// A Content-Range value sent with a 206 ("bytes 1000-1999/5000", blanks
// around the parts allowed, "bytes" in any case): the first and the last byte
// position of the body in the file, and the file's complete length (nothing
// when the server does not know it: "*").
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> completeLength;
  bool operator==(const ContentRange&) const = default;
};
// Nothing for any other text, and for a range that ends before it begins or
// past the complete length.
std::optional<ContentRange> ContentRangeOf(std::string_view text);

// True when a 206 sent with `range` and `length` announced bytes is all the
// rest of the file from `offset` on, as a resume asks for it: it begins at
// the offset, ends at the file's last byte, and the file's complete length
// is the offset plus the announced length. A short range, one from another
// place or one of a file of another length is no part of this file.
bool IsRestOfFile(const ContentRange& range, std::int64_t offset, std::uint64_t length);

// True when a file of `offset` bytes already present plus `length` announced
// bytes fits the download's counters (32-bit signed, 2^31 - 1 at most).
bool FitsDownloadCounters(std::uint64_t length, std::int64_t offset);

}  // namespace filedl
