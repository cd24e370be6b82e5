/*
 * Converts between GBK, UTF-8 and UTF-16 with the platform's two-pass calls: the first pass, given
 * no buffer, reports the length needed, and the second fills a string of exactly that length.
 * Empty input, and any conversion that reports no units, both give an empty string, so a failed
 * conversion and empty text look the same to the caller.
 */
#include "text/CodePage.h"

#include <windows.h>

namespace text {
namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) { return ToWide(GBK_CODE_PAGE, gbk); }

std::string WideToGbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(GBK_CODE_PAGE, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return {};
  std::string gbk(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(GBK_CODE_PAGE, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), n, nullptr,
                      nullptr);
  return gbk;
}

// UTF-8 reaches GBK by way of UTF-16, and an empty first step makes the whole result empty.
std::string Utf8ToGbk(std::string_view utf8) { return WideToGbk(ToWide(CP_UTF8, utf8)); }

std::string Utf8PageText(const ByteSet& body) {
  return Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace text
