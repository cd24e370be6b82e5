#include "download/PackTexts.h"

#include <array>

#include "text/Text.h"
#include "ui/ListColumns.h"

namespace download {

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
  const std::string upper = text::Upper(base);
  for (std::string_view device : DEVICE_NAMES)
    if (upper == device) return true;
  // COM0-COM9, LPT0-LPT9.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

}  // namespace

std::string LinkFromCapture(std::string_view captured) {
  if (captured.size() <= static_cast<std::size_t>(LINK_TAIL_BYTES)) return {};
  return std::string(captured.substr(0, captured.size() - LINK_TAIL_BYTES));
}

bool IsSafeFileName(std::string_view fileName) {
  // Only dots (and blanks, which Windows strips with trailing dots) name
  // this directory or the one above it.
  if (fileName.find_first_not_of(". ") == std::string_view::npos) return false;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    const auto byte = static_cast<unsigned char>(fileName[i]);
    if (text::IsLeadByte(byte) && i + 1 < fileName.size() &&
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

std::string ProgressText(std::int32_t percent) {
  return STATUS_PROGRESS_PREFIX + text::DecimalText(percent) + "%";
}

std::string QueueCaption(int position, int count) {
  return "全部下载" + text::DecimalText(position) + "/" + text::DecimalText(count);
}

bool IsCompletionReport(std::int32_t total, std::int32_t done, std::int32_t percent) {
  return percent == 100 && (total != 0 || done == 0);
}

}  // namespace download
