// WebFetch: one synchronous HTTP(S) request through WinINet per call. It opens
// its own root, connection and request handles and closes them all before it
// returns; nothing is shared or kept between calls, so calls may run on
// several threads at once. Failures are not reported: the body is whatever was
// read, often nothing, and the HTTP status is not looked at. A server silent
// for 30 s (no answer, or a body that stops) ends the call.
//
// The system's own callers use just WebFetch(url) and the body. The options
// carry the rest: out and in/out values are the caller's variables, written in
// place (nullptr: not wanted). A supplied `cookies` (even an empty one) turns
// WinINet's own cookie handling off and makes the cookie text the caller's;
// nullptr leaves cookies to WinINet.
//
// What a server sends is bounded: a body longer than PAGE_BYTES_LIMIT is a
// failed fetch (reading stops there, the connection is closed and the body
// is empty), whatever the answer announced or left unsaid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "http/PageAnswer.h"
#include "text/Text.h"

// The longest body a fetch takes: far above any real page (a catalogue page
// is about 30 KiB), far below what would strain the memory of a 32-bit
// program.
inline constexpr std::size_t PAGE_BYTES_LIMIT = 8u << 20;

struct WebFetchOptions {
  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT;
  // any other number is GET.
  std::int32_t method = 0;
  // Request body when `postBytes` is empty; never sent with GET.
  std::string postText;
  // In/out: cookies to send; receives the merged cookies when merging runs.
  std::string* cookies = nullptr;
  // Out: the pairs the response set, or the merged cookies.
  std::string* newCookies = nullptr;
  // Further request header lines separated by CR LF.
  std::string extraHeaders;
  // Out: the raw response header block (status line first, CR LF lines, an
  // empty line at the end); 5000 blanks when it could not be read.
  std::string* responseHeaders = nullptr;
  bool noRedirect = false;
  // In/out: request body as bytes; when empty and a body is due it receives
  // the bytes of `postText`.
  ByteSet* postBytes = nullptr;
  // Proxy server; empty for a direct connection.
  std::string proxy;
  bool mergeCookies = true;
  bool completeHeaders = true;
  bool normaliseHeaders = true;
  // The tick count (GetTickCount64) past which no further piece of the body
  // is read: the fetch then fails, its body empty. 0: no such time.
  std::uint64_t deadlineTick = 0;
  // Out: the answer's status code (0 when none came; also read when the
  // header block is too long for `responseHeaders`), and how the body's
  // reading ended: what a caller that judges the answer needs beyond the
  // body and the header block (http/PageAnswer.h).
  int* status = nullptr;
  BodyEnd* bodyEnd = nullptr;
};

// The complete response body; empty when nothing was read.
ByteSet WebFetch(const std::string& url, const WebFetchOptions& options = {});

// WebFetch(url) with every option but the deadline (0: none) left as it is,
// giving back what a caller that judges the answer needs: the body, the
// header block, the status and how the body's reading ended.
PageAnswer WebFetchAnswer(const std::string& url, std::uint64_t deadlineTick = 0);

// The same through the given table of WinINet functions (http/WinInetApi.h):
// the one above passes the system's, a test one that records every call.
struct WinInetApi;
ByteSet WebFetch(const std::string& url, const WebFetchOptions& options, const WinInetApi& api);
