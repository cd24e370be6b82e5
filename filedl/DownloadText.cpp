#include "filedl/DownloadText.h"

#include "text/Text.h"

namespace filedl {

std::string RequestHeaders(bool resume, std::int64_t offset) {
  std::string headers(DOWNLOAD_HEADERS);
  if (resume) headers += "\r\nRange:bytes=" + text::DecimalText(offset) + "-";
  return headers;
}

std::string UrlLastSegment(std::string_view url) {
  // "/" is never a GBK trail byte, so a plain byte search is safe here.
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string CompleteTargetPath(std::string_view path, std::string_view url,
                               std::string_view programDirectory) {
  // A backslash byte can be the trail byte of a GBK character: only the
  // character-aware search tells a real separator.
  const int lastBackslash = text::FindLast(path, "\\");
  if (path.empty()) return std::string(programDirectory) + "\\" + UrlLastSegment(url);
  if (lastBackslash == -1) return std::string(programDirectory) + "\\" + std::string(path);
  if (static_cast<std::size_t>(lastBackslash) == path.size()) return std::string(path) + UrlLastSegment(url);
  return std::string(path);
}

std::string TemporaryPathOf(std::string_view target) { return std::string(target) + ".tmp"; }

}  // namespace filedl
