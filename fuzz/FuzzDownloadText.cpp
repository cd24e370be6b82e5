// The archive link and the answer come from the site: where a link puts the
// file (its last segment), the Content-Length, Content-Range,
// Content-Encoding and Content-Type texts and the body's first bytes, over
// arbitrary bytes. No crash, no read outside a text; a file name taken from
// a link is one Windows keeps in its folder under that very name
// (fuzz/SafeNameOracle.h), and a look at a body's beginning never changes its
// mind as more bytes come.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SafeNameOracle.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadText.h"
#include "http/HeaderValues.h"

namespace {

// Paths are UTF-16: two bytes make one unit (a backslash is 5C 00).
std::wstring Units(const std::string& bytes) {
  std::wstring units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  return units;
}

void CheckTargetPath(const std::string& pathBytes, const std::string& url,
                     const std::string& directoryBytes) {
  const std::string segmentBytes = filedl::UrlLastSegment(url);
  if (segmentBytes.find('/') != std::string::npos || !url.ends_with(segmentBytes)) std::abort();
  const auto name = filedl::UrlFileName(url);
  if (name.has_value() != oracle::SafeFileName(segmentBytes)) std::abort();
  if (name && *name != segmentBytes) std::abort();
  const std::wstring path = Units(pathBytes), directory = Units(directoryBytes);
  const std::optional<std::wstring> segment = name ? std::optional(Units(*name)) : std::nullopt;
  const auto target = filedl::CompleteTargetPath(path, segment, directory);
  const bool wantsUrlName = path.empty() || path.ends_with(L'\\');
  if (!target) {
    if (!wantsUrlName || segment) std::abort();
    return;
  }
  // One of the four completions, whichever the path's form chose; the URL's
  // name only when it has one.
  const bool known = *target == path || (segment && *target == path + *segment) ||
                     *target == directory + L"\\" + path ||
                     (segment && *target == directory + L"\\" + *segment);
  if (!known) std::abort();
  if (path.empty() && *target != directory + L"\\" + *segment) std::abort();
  if (filedl::TemporaryPathOf(*target) != *target + L".tmp") std::abort();
}

void CheckContentLength(const std::string& text) {
  const auto value = ContentLengthValue(text);
  if (!value) return;
  if (ContentLengthValue(std::to_string(*value)) != value) std::abort();
  if (text.find_first_not_of(" \t0123456789") != std::string::npos) std::abort();
  if (filedl::FitsDownloadCounters(*value, 0) != (*value <= 2147483647u)) std::abort();
}

// A coding that passes as none holds nothing but "identity" items, blanks
// and commas.
void CheckCoding(const std::string& text) {
  if (!filedl::IsIdentityCoding(text)) return;
  std::string rest;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != ',') rest.push_back(static_cast<char>(c | 0x20));
  for (std::size_t at = 0; at < rest.size(); at += 8)
    if (rest.compare(at, 8, "identity") != 0) std::abort();
}

// A range read back from its own text is the same range, and it is the rest
// of a file only as it says.
void CheckContentRange(const std::string& text) {
  const auto range = filedl::ContentRangeOf(text);
  if (!range) return;
  if (range->last < range->first) std::abort();
  const std::string complete = range->completeLength ? std::to_string(*range->completeLength) : "*";
  if (filedl::ContentRangeOf("bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) +
                             "/" + complete) != range)
    std::abort();
  const std::uint64_t length = range->last - range->first + 1;
  const bool rest = range->first <= 0x7FFFFFFFFFFFFFFFu &&
                    filedl::IsRestOfFile(*range, static_cast<std::int64_t>(range->first), length);
  if (rest != (range->completeLength == range->last + 1 && range->first <= 0x7FFFFFFFFFFFFFFFu)) std::abort();
}

// Decided is decided: a look at part of the body agrees with the look at all
// of it, and a page has markup.
void CheckBodyStart(const std::string& body) {
  using filedl::BodyStart;
  const BodyStart whole = filedl::LookAtBodyStart(body, true);
  if (whole == BodyStart::UNDECIDED) std::abort();
  if (whole == BodyStart::PAGE && body.find('<') == std::string::npos) std::abort();
  for (std::size_t cut : {body.size() / 2, body.size() ? body.size() - 1 : 0, body.size()}) {
    const BodyStart part = filedl::LookAtBodyStart(std::string_view(body).substr(0, cut), false);
    if (part != BodyStart::UNDECIDED && part != whole) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  // Two cuts give the path, the link and the program's directory.
  const std::size_t first = size ? data[0] % (size + 1) : 0;
  const std::size_t second = first + (size > 1 ? data[1] % (size - first + 1) : 0);
  CheckTargetPath(all.substr(0, first), all.substr(first, second - first), all.substr(second));
  CheckTargetPath(all, all, std::string("C\0:\0\\\0p\0", 8));  // C:\p
  CheckContentLength(all);
  CheckContentRange(all);
  CheckCoding(all);
  CheckBodyStart(all);
  (void)filedl::IsTextType(all);
  (void)filedl::RequestHeaders(size & 1, static_cast<std::int64_t>(size) * 977);
  // A validator from a server's answer never adds a line of its own, and a
  // weak ETag is never sent.
  const auto validator = filedl::IfRangeValidator(all.substr(0, first), all.substr(first));
  if (validator) {
    for (const char c : *validator)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (validator->starts_with("W/") &&
        filedl::IfRangeValidator(std::nullopt, all.substr(first)) != validator)
      std::abort();
    (void)filedl::RequestHeaders(true, 0, *validator);
  }
  return 0;
}
