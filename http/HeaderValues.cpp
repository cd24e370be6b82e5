/*
 * Reads a Content-Length strictly: blanks trimmed, then digits only.
 */
#include "http/HeaderValues.h"

#include <limits>

std::optional<std::uint64_t> ContentLengthValue(std::string_view text) {
  text = WithoutBlanks(text);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses rather than wraps: value * 10 + digit must stay within 2^64 - 1.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}
