// The texts a download is made of: where the file goes and the request
// headers. No Windows headers: built and tested natively too. The URL and the
// headers are bytes; paths are wide (UTF-16), as Windows takes them.
#pragma once

#include <cstdint>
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

// The header block; a resumed download asks for the bytes from `offset` on.
std::string RequestHeaders(bool resume, std::int64_t offset);

// The part of the URL after its last "/" (the whole URL when it has none).
std::string UrlLastSegment(std::string_view url);

// Where the file goes: an empty path means the program's directory and the
// URL's last segment (`urlLastSegment`); a bare name (no backslash) lands in
// the program's directory; a path ending in a backslash takes the URL's last
// segment as the file name; any other path is taken as it is.
// `programDirectory` has no trailing backslash.
std::wstring CompleteTargetPath(std::wstring_view path, std::wstring_view urlLastSegment,
                                std::wstring_view programDirectory);

// The temporary file beside the target while the body arrives.
std::wstring TemporaryPathOf(std::wstring_view target);

}  // namespace filedl
