// Reading the values of an answer's header lines. No Windows headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// `s` without the blanks HTTP allows around a value and its parts: spaces
// and tabs at either end.
constexpr std::string_view WithoutBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The body length an answer announces, from the text of its Content-Length
// header: decimal digits, blanks around them allowed. Nothing for any other
// text (a sign, a fraction, a second number) or a value beyond 64 bits.
std::optional<std::uint64_t> ContentLengthValue(std::string_view text);
