// Arbitrary pack names and captured texts: no crash, no read outside them, and
// a name judged safe never holds a path separator outside a GBK character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "download/PackTexts.h"
#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  (void)download::LinkFromCapture(input);
  if (download::IsSafeFileName(input)) {
    for (std::size_t i = 0; i < input.size(); ++i) {
      unsigned char c = input[i];
      if (text::IsLeadByte(c) && i + 1 < input.size()) {
        ++i;
        continue;
      }
      if (c == '\\' || c == '/' || c == ':') std::abort();
    }
    if (input == ".." || input == ".") std::abort();
  }
  return 0;
}
