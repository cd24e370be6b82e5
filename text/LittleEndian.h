// Numbers stored low byte first, as the PE image format, the skin file and
// the chunk reader's record store them: the one reader and writer of such
// fields. The caller checks the bounds. No library beyond the language: the
// skinning library compiles it in without a C runtime.
#pragma once

#include <cstddef>
#include <cstdint>

// The `width` bytes at `at` (at most 8) as an unsigned number.
constexpr std::uint64_t ReadLittleEndian(const unsigned char* at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return value;
}

// The value of T's width at `at`.
template <typename T>
constexpr T ReadLittleEndian(const unsigned char* at) {
  return static_cast<T>(ReadLittleEndian(at, sizeof(T)));
}

// Stores the low `width` bytes of `value` (at most 8) at `at`.
constexpr void WriteLittleEndian(unsigned char* at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
