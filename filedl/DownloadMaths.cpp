/*
 * Integer arithmetic for progress reports and for checking resumed answers. Percentages and speeds
 * are computed in 64 bits and clamped into int32. A parser reads Content-Range values, and checks
 * test that a partial answer is exactly the rest of the file and that sizes fit the 32-bit
 * counters. Each function depends only on its arguments, and nothing is shared.
 */
#include "filedl/DownloadMaths.h"

#include <limits>

#include "http/HeaderValues.h"
#include "text/Text.h"

namespace filedl {
namespace {

// Clamps into the int32 range: 3,000,000,000 becomes 2,147,483,647.
std::int32_t Saturate(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t Percent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  // 1,500 done of 4,000 gives 150,000 / 4,000 = 37. A done beyond total is not held at 100, only
  // at the int32 limit.
  return Saturate(done * 100 / total);
}

std::int32_t SpeedKiBPerSecond(std::int64_t received, std::uint64_t elapsedMs) {
  if (elapsedMs == 0 || received <= 0) return 0;
  // received / (elapsedMs / 1000) / 1024 = num / den; adding den / 2 before
  // dividing rounds half up, which for values >= 0 is half away from zero.
  const std::uint64_t num = static_cast<std::uint64_t>(received) * 1000;
  const std::uint64_t den = elapsedMs * 1024;
  // For 3,000 bytes in 1,500 ms, num is 3,000,000 and den is 1,536,000, so 7,536,000 / 3,072,000 =
  // 2, which is 1.95 rounded.
  return Saturate(static_cast<std::int64_t>((2 * num + den) / (2 * den)));
}

bool TakeNewPercent(std::int32_t& lastPercent, std::int32_t percent) {
  if (percent == lastPercent) return false;
  lastPercent = percent;
  // From 99, a call with 100 stores 100 and returns false. Every later call with 100 also returns
  // false, being equal.
  return percent != 100;
}

std::optional<ContentRange> ContentRangeOf(std::string_view text) {
  constexpr std::string_view UNIT = "bytes";
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  if (text.size() < UNIT.size() || !text::EqualsIgnoreCase(text.substr(0, UNIT.size()), UNIT))
    return std::nullopt;
  text.remove_prefix(UNIT.size());
  if (text.empty() || (text.front() != ' ' && text.front() != '\t')) return std::nullopt;
  const auto dash = text.find('-');
  const auto slash = text.find('/');
  // The first "-" and the first "/" split the rest of the value; a "/" before the "-" is refused.
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const auto start = ContentLengthValue(text.substr(0, dash));
  const auto last = ContentLengthValue(text.substr(dash + 1, slash - dash - 1));
  if (!start || !last || *last < *start) return std::nullopt;
  ContentRange range{*start, *last, std::nullopt};
  const std::string_view complete = text.substr(slash + 1);
  const auto star = complete.find_first_not_of(" \t");
  // Only a lone "*", with blanks around it allowed, means an unknown length; "*5" goes on to
  // ContentLengthValue.
  if (star != std::string_view::npos && complete[star] == '*' &&
      complete.find_first_not_of(" \t", star + 1) == std::string_view::npos)
    return range;
  range.completeLength = ContentLengthValue(complete);
  // "bytes 0-4999/5000" passes, but "bytes 0-5000/5000" is refused.
  if (!range.completeLength || *range.completeLength <= range.last) return std::nullopt;
  return range;
}

bool IsRestOfFile(const ContentRange& range, std::int64_t offset, std::uint64_t length) {
  if (offset < 0 || length == 0) return false;
  const auto from = static_cast<std::uint64_t>(offset);
  if (length > std::numeric_limits<std::uint64_t>::max() - from) return false;
  const std::uint64_t fileLength = from + length;
  // Offset 1,000 with 4,000 bytes needs exactly "bytes 1000-4999/5000". An unknown complete length
  // ("*") never matches.
  return range.first == from && range.last == fileLength - 1 && range.completeLength == fileLength;
}

bool FitsDownloadCounters(std::uint64_t length, std::int64_t offset) {
  constexpr std::uint64_t LARGEST = std::numeric_limits<std::int32_t>::max();
  if (offset < 0 || static_cast<std::uint64_t>(offset) > LARGEST) return false;
  // With offset 2,000,000,000, up to 147,483,647 more bytes fit and one more does not. The
  // subtraction avoids the overflow an addition could make.
  return length <= LARGEST - static_cast<std::uint64_t>(offset);
}

}  // namespace filedl
