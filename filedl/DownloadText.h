// The texts a download is made of: where the file goes and the request
// headers. No Windows headers: built and tested natively too. The URL and the
// headers are bytes; paths are wide (UTF-16), as Windows takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace filedl {

// The fixed header block of an archive request (no CR LF at the end). It
// invites no content coding: the body is stored as it comes, and an archive
// is compressed already, so a server's compression would save nothing and
// need a decoder here.
inline constexpr std::string_view DOWNLOAD_HEADERS =
    "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: identity\r\n"
    "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

// True when a Content-Encoding value leaves the body as it is: empty, or
// "identity" (any case, blanks around it, repeated in a list). Any other
// coding (gzip, deflate, br, ...) means the body is not the file itself.
bool IsIdentityCoding(std::string_view contentEncoding);

// True when a Content-Type value names a text type, the way a site sends a
// page or a notice (a daily limit, a log-in, an error), never the file: any
// text/ type (text/html, text/plain, ...), JSON, XML and script
// (application/json, application/xml, application/javascript, and any
// application/...+json or +xml), in any case, parameters after it.
bool IsTextType(std::string_view contentType);

// How many bytes of a body's beginning are read at most to tell a page from a
// file: room for a byte-order mark, leading blanks and the opening.
inline constexpr std::size_t BODY_LOOK_BYTES = 1024;

// What the first bytes of a body say. A site that answers an archive's link
// with a page (a daily limit, a log-in or a hotlink notice) often declares it
// as a file; its markup gives it away.
enum class BodyStart {
  UNDECIDED,  // all of it could still begin a page: more bytes are needed
  PAGE,       // the beginning of a page: no archive
  OTHER,      // anything else
};
// `head` is the beginning of a body, all of it when `whole`. A page begins,
// after a byte-order mark (UTF-8, or UTF-16 of either order) and blanks,
// with "<!doctype", "<html", "<head", "<body", "<script" or "<!--" in any
// case. Only the first BODY_LOOK_BYTES bytes count, and so many decide.
BodyStart LookAtBodyStart(std::string_view head, bool whole);

// The header block; a resumed download asks for the bytes from `offset` on,
// and with `ifRange` (IfRangeValidator's) for them only while the file is
// the one that validator names: a file replaced meanwhile then comes whole.
std::string RequestHeaders(bool resume, std::int64_t offset,
                           std::optional<std::string_view> ifRange = std::nullopt);

// What a request for the rest of a file sends as its If-Range, from what the
// file's answers said identifies it: the ETag when it is a strong one, else
// the Last-Modified date; a weak ETag ("W/...") never, as no range may be
// asked of it. Nothing when neither can be sent (a value holding a control
// character is no header line of its own).
std::optional<std::string> IfRangeValidator(std::optional<std::string_view> etag,
                                            std::optional<std::string_view> lastModified);

// The part of the URL after its last "/" (the whole URL when it has none).
std::string UrlLastSegment(std::string_view url);

// The URL's last segment as a file name: only when it is a safe one
// (text::IsSafeFileName), so no link can lead a file out of its folder, to a
// device or to another name than it shows. Nothing otherwise.
std::optional<std::string> UrlFileName(std::string_view url);

// Where the file goes: an empty path means the program's directory and the
// URL's file name (`urlFileName`, UrlFileName's answer in UTF-16); a bare
// name (no backslash) lands in the program's directory; a path ending in a
// backslash takes the URL's file name; any other path is taken as it is.
// Nothing when the path asks for the URL's file name and it has none.
// `programDirectory` has no trailing backslash.
std::optional<std::wstring> CompleteTargetPath(std::wstring_view path,
                                               std::optional<std::wstring_view> urlFileName,
                                               std::wstring_view programDirectory);

// The temporary file beside the target while the body arrives.
std::wstring TemporaryPathOf(std::wstring_view target);

}  // namespace filedl
