// The archive link and the answer's length come from the site: where a link
// puts the file (its last segment) and the Content-Length text, over
// arbitrary bytes. No crash, no read outside a text, and the results keep
// their shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filedl/DownloadMaths.h"
#include "filedl/DownloadText.h"

namespace {

void CheckTargetPath(const std::string& path, const std::string& url, const std::string& directory) {
  const std::string segment = filedl::UrlLastSegment(url);
  if (segment.find('/') != std::string::npos || !url.ends_with(segment)) std::abort();
  const std::string target = filedl::CompleteTargetPath(path, url, directory);
  // One of the four completions, whichever the path's form chose.
  const bool known = target == path || target == path + segment || target == directory + "\\" + path ||
                     target == directory + "\\" + segment;
  if (!known) std::abort();
  if (path.empty() && target != directory + "\\" + segment) std::abort();
  if (filedl::TemporaryPathOf(target) != target + ".tmp") std::abort();
}

void CheckContentLength(const std::string& text) {
  const auto value = filedl::ContentLengthValue(text);
  if (!value) return;
  if (filedl::ContentLengthValue(std::to_string(*value)) != value) std::abort();
  if (text.find_first_not_of(" \t0123456789") != std::string::npos) std::abort();
  if (filedl::FitsDownloadCounters(*value, 0) != (*value <= 2147483647u)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  // Two cuts give the path, the link and the program's directory.
  const std::size_t first = size ? data[0] % (size + 1) : 0;
  const std::size_t second = first + (size > 1 ? data[1] % (size - first + 1) : 0);
  CheckTargetPath(all.substr(0, first), all.substr(first, second - first), all.substr(second));
  CheckTargetPath(all, all, "C:\\prog");
  CheckContentLength(all);
  (void)filedl::RequestHeaders(size & 1, static_cast<std::int64_t>(size) * 977);
  return 0;
}
