// Arbitrary skin files through the skin file reader: no read outside the
// bytes, a refused file leaves the scheme untouched, and a read scheme holds
// only colours (0x00BBGGRR) with nothing in the unused first entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skin/SkinScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so a read past them is caught.
  std::vector<unsigned char> file(data, data + size);
  SkinScheme scheme;
  std::memset(&scheme, 0xA5, sizeof scheme);
  const SkinScheme before = scheme;
  const bool read =
      ReadSkinScheme(file.empty() ? nullptr : file.data(), static_cast<std::uint32_t>(size), scheme);
  if (!read) {
    if (std::memcmp(&scheme, &before, sizeof scheme) != 0) std::abort();
    return 0;
  }
  if (size < 8 || scheme.colour[0] != 0) std::abort();
  for (std::uint32_t colour : scheme.colour)
    if (colour > 0xFFFFFF) std::abort();
  return 0;
}
