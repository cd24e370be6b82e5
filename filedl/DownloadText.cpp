/*
 * Pure text work for a download. It builds the request header block, with Range and If-Range for a
 * resume, and checks Content-Encoding and Content-Type values. It looks at a body's first bytes
 * for the markup of a page. It also builds the target and ".tmp" paths from the user's path and
 * the URL's last segment. Nothing is shared between the functions, and LookAtBodyStart can be
 * asked again with a longer head for as long as it answers UNDECIDED.
 */
#include "filedl/DownloadText.h"

#include <algorithm>

#include "http/HeaderValues.h"
#include "text/FileNames.h"
#include "text/Text.h"

namespace filedl {

std::string RequestHeaders(bool resume, std::int64_t offset, std::optional<std::string_view> ifRange) {
  std::string headers(DOWNLOAD_HEADERS);
  if (!resume) return headers;
  // DOWNLOAD_HEADERS ends without CR LF, so each added header begins with one. Offset 1000 adds
  // "Range:bytes=1000-", which is open-ended to the file's end.
  headers += "\r\nRange:bytes=" + text::DecimalText(offset) + "-";
  // The value is appended unchecked; IfRangeValidator's answers hold no control character.
  if (ifRange) headers.append("\r\nIf-Range: ").append(*ifRange);
  return headers;
}

namespace {

// A header value as it can be sent: blanks around it taken off; nothing when
// it is empty or holds a control character (a line break would start a
// header of the server's choosing).
std::optional<std::string> SendableValue(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const std::string_view kept = WithoutBlanks(*value);
  if (kept.empty()) return std::nullopt;
  // A tab inside the value is refused too, being below 0x20.
  for (const char c : kept)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  return std::string(kept);
}

}  // namespace

std::optional<std::string> IfRangeValidator(std::optional<std::string_view> etag,
                                            std::optional<std::string_view> lastModified) {
  const auto strong = SendableValue(etag);
  // "abc" in quotes is sent. A weak W/"abc", a blank ETag or one with a control character falls
  // back to Last-Modified.
  if (strong && !strong->starts_with("W/")) return strong;
  return SendableValue(lastModified);
}

bool IsIdentityCoding(std::string_view contentEncoding) {
  constexpr std::string_view BLANKS = " \t";
  for (const std::string& item : text::Split(contentEncoding, ",")) {
    const auto first = item.find_first_not_of(BLANKS);
    // Blank items are skipped, so an empty or blank value counts as identity; "gzip, identity"
    // does not.
    if (first == std::string::npos) continue;
    const auto last = item.find_last_not_of(BLANKS);
    if (!text::EqualsIgnoreCase(std::string_view(item).substr(first, last - first + 1), "identity"))
      return false;
  }
  return true;
}

bool IsTextType(std::string_view contentType) {
  constexpr std::string_view BLANKS = " \t";
  // "Text/HTML; charset=gbk" is cut at ";" and lowered to "text/html", which is true.
  // "application/ld+json" is true by its suffix, while "application/zip" is false.
  const std::string_view mediaType = contentType.substr(0, contentType.find(';'));
  const auto first = mediaType.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return false;
  const std::string type =
      text::Lower(mediaType.substr(first, mediaType.find_last_not_of(BLANKS) - first + 1));
  if (type.starts_with("text/")) return true;
  if (!type.starts_with("application/")) return false;
  for (std::string_view textual : {"application/json", "application/xml", "application/javascript",
                                   "application/ecmascript", "application/x-javascript"})
    if (type == textual) return true;
  return type.ends_with("+json") || type.ends_with("+xml");
}

namespace {

constexpr std::string_view PAGE_OPENINGS[] = {"<!doctype", "<html", "<head", "<body", "<script", "<!--"};
constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LE_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BE_MARK = "\xFE\xFF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The head as one byte per character after its byte-order mark: UTF-16
// units outside ASCII (and an odd last byte) become 0x80, which begins no
// opening. `cut` is set when the head ends inside a byte-order mark.
std::string Characters(std::string_view head, bool& cut) {
  cut = false;
  for (std::string_view mark : {UTF8_MARK, UTF16_LE_MARK, UTF16_BE_MARK})
    if (head.size() < mark.size() && mark.starts_with(head)) cut = !head.empty();
  if (head.starts_with(UTF8_MARK)) return std::string(head.substr(UTF8_MARK.size()));
  const bool little = head.starts_with(UTF16_LE_MARK);
  if (!little && !head.starts_with(UTF16_BE_MARK)) return std::string(head);
  std::string characters;
  // Pairs are read starting after the two-byte mark, and a trailing odd byte has no pair and is
  // not taken. In little-endian order, "<" 0x00 "h" 0x00 gives "<h".
  for (std::size_t at = 2; at + 1 < head.size(); at += 2) {
    const auto low = static_cast<unsigned char>(head[little ? at : at + 1]);
    const auto high = static_cast<unsigned char>(head[little ? at + 1 : at]);
    characters.push_back(high == 0 && low < 0x80 ? static_cast<char>(low) : '\x80');
  }
  return characters;
}

}  // namespace

BodyStart LookAtBodyStart(std::string_view head, bool whole) {
  // Only so much is looked at, however much came: the answer must not
  // depend on how the body was read.
  head = head.substr(0, BODY_LOOK_BYTES);
  bool cut = false;
  const std::string characters = Characters(head, cut);
  const auto first = std::find_if_not(characters.begin(), characters.end(), IsBlank);
  const std::string_view start(characters.data() + (first - characters.begin()),
                               static_cast<std::size_t>(characters.end() - first));
  // A head of blanks only, or one ending inside a mark, could still grow into a page.
  bool couldGrowInto = start.empty() || cut;
  for (std::string_view opening : PAGE_OPENINGS) {
    if (start.size() >= opening.size() && text::EqualsIgnoreCase(start.substr(0, opening.size()), opening))
      return BodyStart::PAGE;
    // A start shorter than an opening and equal to its beginning, such as "<ht" for "<html", could
    // still grow into it.
    if (text::EqualsIgnoreCase(start, opening.substr(0, start.size()))) couldGrowInto = true;
  }
  const bool decided = whole || head.size() >= BODY_LOOK_BYTES;
  // "<ht" with more to come is UNDECIDED. The same bytes as the whole body, or 1024 bytes that
  // begin no page, are OTHER.
  return couldGrowInto && !decided ? BodyStart::UNDECIDED : BodyStart::OTHER;
}

std::string UrlLastSegment(std::string_view url) {
  // "/" is never a GBK trail byte, so a plain byte search is safe here.
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::optional<std::string> UrlFileName(std::string_view url) {
  std::string segment = UrlLastSegment(url);
  if (!text::IsSafeFileName(segment)) return std::nullopt;
  return segment;
}

std::optional<std::wstring> CompleteTargetPath(std::wstring_view path,
                                               std::optional<std::wstring_view> urlFileName,
                                               std::wstring_view programDirectory) {
  const std::wstring directory(programDirectory);
  if (!path.empty() && !path.ends_with(L'\\')) {
    if (path.find(L'\\') == std::wstring_view::npos) return directory + L"\\" + std::wstring(path);
    return std::wstring(path);
  }
  // A path that is empty or ends in a backslash, with no URL file name, gives nothing.
  if (!urlFileName) return std::nullopt;
  return (path.empty() ? directory + L"\\" : std::wstring(path)) + std::wstring(*urlFileName);
}

// The suffix follows the whole name: "a.zip" becomes "a.zip.tmp".
std::wstring TemporaryPathOf(std::wstring_view target) { return std::wstring(target) + L".tmp"; }

}  // namespace filedl
