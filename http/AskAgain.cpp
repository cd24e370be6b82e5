#include "http/AskAgain.h"

#include <limits>

#include "http/HttpDate.h"
#include "http/HeaderValues.h"

namespace {

// The most milliseconds a wait is counted in: far beyond any wait, and
// never wrapping.
constexpr std::uint64_t MOST_MS = std::numeric_limits<std::uint64_t>::max() / 2;

// Decimal digits only; a value too large for the count saturates (it asks
// for longer than anyone waits).
std::optional<std::uint64_t> DelaySeconds(std::string_view s) {
  if (s.empty()) return std::nullopt;
  constexpr std::uint64_t MOST = MOST_MS / 1000;
  std::uint64_t value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value > (MOST - 9) / 10 ? MOST : value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

bool IsNotNowStatus(int status) {
  switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return true;
    default:
      return false;
  }
}

std::optional<std::uint64_t> AskedWaitMs(std::optional<std::string_view> retryAfter,
                                         std::optional<std::string_view> date, std::int64_t clockSeconds) {
  if (!retryAfter) return std::nullopt;
  const std::string_view value = WithoutBlanks(*retryAfter);
  if (const auto seconds = DelaySeconds(value)) return *seconds >= MOST_MS / 1000 ? MOST_MS : *seconds * 1000;
  const auto until = HttpDateSeconds(value);
  if (!until) return std::nullopt;
  const auto serverNow = date ? HttpDateSeconds(*date) : std::nullopt;
  const std::int64_t now = serverNow.value_or(clockSeconds);
  if (*until <= now) return 0;
  // The difference of two 64-bit counts, the later first, fits unsigned.
  const std::uint64_t seconds = static_cast<std::uint64_t>(*until) - static_cast<std::uint64_t>(now);
  return seconds > MOST_MS / 1000 ? MOST_MS : seconds * 1000;
}

std::optional<std::uint32_t> PauseBeforeAskingAgain(int tried, std::optional<std::uint64_t> askedMs) {
  if (tried < 0 || tried >= ASK_AGAIN_TIMES) return std::nullopt;
  if (!askedMs) return ASK_AGAIN_PAUSES_MS[tried];
  if (*askedMs > LONGEST_WAIT_MS) return std::nullopt;
  return static_cast<std::uint32_t>(*askedMs);
}
