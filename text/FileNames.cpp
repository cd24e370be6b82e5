#include "text/FileNames.h"

#include <array>
#include <string>

#include "text/Text.h"

namespace text {

namespace {

// Bytes Windows refuses in a file name. Control bytes are refused apart.
constexpr std::string_view FORBIDDEN_BYTES = "<>:\"/\\|?*";

// Names the Win32 layer takes for a device, whatever extension follows.
constexpr std::array<std::string_view, 7> DEVICE_NAMES = {"CON",    "PRN",     "AUX",   "NUL",
                                                          "CONIN$", "CONOUT$", "CLOCK$"};

// A byte that may follow a GBK lead byte as the second half of its character.
constexpr bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

bool IsDeviceName(std::string_view name) {
  // The device part ends at the first dot; blanks before it are ignored.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = Upper(base);
  for (std::string_view device : DEVICE_NAMES)
    if (upper == device) return true;
  // COM0-COM9, LPT0-LPT9.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

}  // namespace

bool IsSafeFileName(std::string_view fileName) {
  // Windows strips trailing dots and blanks: "a." would be "a", and a name of
  // nothing else would be this folder or the one above it. Neither byte is a
  // GBK trail byte, so the last byte tells.
  if (fileName.empty() || fileName.back() == '.' || fileName.back() == ' ') return false;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    const auto byte = static_cast<unsigned char>(fileName[i]);
    if (IsLeadByte(byte) && i + 1 < fileName.size() &&
        IsTrailByte(static_cast<unsigned char>(fileName[i + 1]))) {
      ++i;  // the trail byte belongs to this character
      continue;
    }
    // A lead byte without a valid trail byte stands alone and the byte after
    // it is a character of its own, so it is looked at like any other.
    if (byte < 0x20 || byte == 0x7F ||
        FORBIDDEN_BYTES.find(static_cast<char>(byte)) != std::string_view::npos)
      return false;
  }
  return !IsDeviceName(fileName);
}

}  // namespace text
