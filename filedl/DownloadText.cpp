#include "filedl/DownloadText.h"

#include "text/Text.h"

namespace filedl {

std::string RequestHeaders(bool resume, std::int64_t offset) {
  std::string headers(DOWNLOAD_HEADERS);
  if (resume) headers += "\r\nRange:bytes=" + text::DecimalText(offset) + "-";
  return headers;
}

bool IsIdentityCoding(std::string_view contentEncoding) {
  constexpr std::string_view BLANKS = " \t";
  for (const std::string& item : text::Split(contentEncoding, ",")) {
    const auto first = item.find_first_not_of(BLANKS);
    if (first == std::string::npos) continue;
    const auto last = item.find_last_not_of(BLANKS);
    if (!text::EqualsIgnoreCase(std::string_view(item).substr(first, last - first + 1), "identity"))
      return false;
  }
  return true;
}

std::string UrlLastSegment(std::string_view url) {
  // "/" is never a GBK trail byte, so a plain byte search is safe here.
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::wstring CompleteTargetPath(std::wstring_view path, std::wstring_view urlLastSegment,
                                std::wstring_view programDirectory) {
  const std::wstring directory(programDirectory);
  if (path.empty()) return directory + L"\\" + std::wstring(urlLastSegment);
  if (path.find(L'\\') == std::wstring_view::npos) return directory + L"\\" + std::wstring(path);
  if (path.ends_with(L'\\')) return std::wstring(path) + std::wstring(urlLastSegment);
  return std::wstring(path);
}

std::wstring TemporaryPathOf(std::wstring_view target) { return std::wstring(target) + L".tmp"; }

}  // namespace filedl
