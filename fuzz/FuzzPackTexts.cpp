// Arbitrary pack names and captured texts: no crash, no read outside them,
// and the file name rule agrees with what Windows would make of the name
// (fuzz/SafeNameOracle.h) both ways: no name it passes leaves the folder,
// names a device or loses its end, and no harmless name is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SafeNameOracle.h"
#include "download/PackTexts.h"
#include "text/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string link = download::LinkFromCapture(input);
  if (!input.starts_with(link)) std::abort();
  if (text::IsSafeFileName(input) != oracle::SafeFileName(input)) std::abort();
  return 0;
}
