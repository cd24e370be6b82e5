// The blanks HTTP allows around a header's value and its parts: spaces and
// tabs. No Windows headers.
#pragma once

#include <string_view>

// `s` without the spaces and tabs at either end.
constexpr std::string_view WithoutBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
