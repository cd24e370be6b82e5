// The request runs in a strict nest of handles (root, connection, request),
// closed in reverse order on success and, as far as they were opened, on each
// early failure; an early failure writes none of the caller's variables.
// Sending, reading and querying are not checked: a failed send leaves an empty
// body and a header text of 5000 blanks. The answer, and each piece of the
// body, is awaited at most 30 s. A body past the limit (or the caller's
// deadline) is dropped as soon as that is known: the request is closed with
// the rest unread, which closes its connection.
#include "http/WebFetch.h"

#include <algorithm>
#include <array>

#include "http/Cookies.h"
#include "http/RequestHeaders.h"
#include "http/UrlParts.h"
#include "http/WinInetApi.h"

namespace {

constexpr std::array<const char*, 8> VERBS = {"GET",     "POST",   "HEAD",  "PUT",
                                              "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr std::int32_t METHOD_GET = 0;
// Every certificate is accepted: revocation, unknown CA, wrong usage, wrong
// name, expired, redirects across schemes, weak signature (0x1F380).
constexpr DWORD SECURITY_FLAGS = SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_UNKNOWN_CA |
                                 SECURITY_FLAG_IGNORE_WRONG_USAGE | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                                 SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                                 SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                                 SECURITY_FLAG_IGNORE_REDIRECT_TO_HTTP | SECURITY_FLAG_IGNORE_WEAK_SIGNATURE;
constexpr DWORD READ_PIECE = 1024;
// The longest wait for the answer and for each piece of the body.
constexpr DWORD RECEIVE_TIMEOUT_MS = 30000;
constexpr DWORD HEADER_BUFFER = 5000;

struct Response {
  ByteSet body;
  std::string headers;
  DWORD status = 0;
  BodyEnd bodyEnd = BodyEnd::COMPLETE;
};

DWORD RequestFlags(const WebFetchOptions& options, bool secure) {
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
  if (options.cookies != nullptr) flags |= INTERNET_FLAG_NO_COOKIES;
  if (options.noRedirect) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  flags |= secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  return flags;
}

// The whole body; empty when it is longer than PAGE_BYTES_LIMIT or the
// deadline passes before it has been read (reading stops at once then).
// `end` tells which, or whether a read failed (the body read so far is
// kept then, as from a read that reported 0 bytes).
ByteSet ReadBody(const WinInetApi& api, HINTERNET request, std::uint64_t deadlineTick, BodyEnd& end) {
  ByteSet body;
  std::array<unsigned char, READ_PIECE> piece;
  for (;;) {
    if (deadlineTick != 0 && GetTickCount64() >= deadlineTick) {
      end = BodyEnd::PAST_DEADLINE;
      return {};
    }
    DWORD read = 0;  // a failing call leaves 0 and so ends the loop
    const BOOL succeeded = api.InternetReadFile(request, piece.data(), READ_PIECE, &read);
    if (read == 0) {
      end = succeeded ? BodyEnd::COMPLETE : BodyEnd::READ_FAILED;
      break;
    }
    read = std::min(read, READ_PIECE);
    // Checked before the body grows: it never takes more than the limit.
    if (read > PAGE_BYTES_LIMIT - body.size()) {
      end = BodyEnd::PAST_LIMIT;
      return {};
    }
    body.insert(body.end(), piece.begin(), piece.begin() + read);
  }
  return body;
}

// The raw header block, or 5000 blanks when it could not be read (the query
// failed, or the block does not fit the buffer with its terminating NUL).
std::string ReadHeaders(const WinInetApi& api, HINTERNET request) {
  std::string headers(HEADER_BUFFER, ' ');
  DWORD length = HEADER_BUFFER;
  api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length, nullptr);
  // The buffer is a NUL-terminated text: it reads up to its first NUL.
  const auto end = headers.find('\0');
  if (end != std::string::npos) headers.resize(end);
  return headers;
}

// Steps up to closing the handles; false when a handle could not be opened.
bool Exchange(const std::string& url, const WebFetchOptions& options, const WinInetApi& api,
              Response& response) {
  std::string headers = options.extraHeaders;
  if (options.normaliseHeaders) headers = NormaliseHeaderNames(headers);
  const std::int32_t method = (options.method < 0 || static_cast<std::size_t>(options.method) >= VERBS.size())
                                  ? METHOD_GET
                                  : options.method;
  const bool secure = text::Lower(text::Left(url, 8)) == "https://";
  const std::string agent = PickUserAgent(headers);

  std::string proxy;
  if (!options.proxy.empty()) proxy = secure ? options.proxy : "http=" + options.proxy;
  const DWORD access = options.proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY;
  const CloseThroughTable closer{&api};
  WinInetHandle root(api.InternetOpenA(agent.c_str(), access, proxy.c_str(), "", 0), closer);
  if (!root) return false;

  // A port beyond 0..65535 would be cut to another port by the 16-bit
  // argument; such a URL gets no connection at all.
  const std::int32_t port = UrlPort(url);
  if (port < 0 || port > 0xFFFF) return false;
  const std::string server = UrlHost(url, false);
  WinInetHandle connection(api.InternetConnectA(root.get(), server.c_str(), static_cast<INTERNET_PORT>(port),
                                                "", "", INTERNET_SERVICE_HTTP, 0, 0),
                           closer);
  if (!connection) return false;

  const std::string path = UrlPath(url);
  WinInetHandle request(api.HttpOpenRequestA(connection.get(), VERBS[method], path.c_str(), "HTTP/1.1",
                                             nullptr, nullptr, RequestFlags(options, secure), 0),
                        closer);
  if (!request) return false;

  // WinINet's documented default, made explicit before the send: under Wine a
  // request has no receive timeout unless it is given one then, and a server
  // that never answers would hold the call (the main thread, for a detail
  // page) for ever.
  DWORD receiveTimeout = RECEIVE_TIMEOUT_MS;
  api.InternetSetOptionA(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout,
                         sizeof receiveTimeout);
  DWORD security = SECURITY_FLAGS;
  api.InternetSetOptionA(request.get(), INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);

  if (options.completeHeaders) headers = CompleteRequestHeaders(headers, url, method);
  headers = AddCookieLine(headers, options.cookies != nullptr ? *options.cookies : std::string());

  ByteSet localBody;
  ByteSet& postBytes = options.postBytes != nullptr ? *options.postBytes : localBody;
  void* body = nullptr;
  DWORD bodyLength = 0;
  if (method != METHOD_GET) {
    if (postBytes.empty()) postBytes.assign(options.postText.begin(), options.postText.end());
    body = postBytes.empty() ? nullptr : postBytes.data();
    bodyLength = static_cast<DWORD>(postBytes.size());
  }
  api.HttpSendRequestA(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), body, bodyLength);

  response.body = ReadBody(api, request.get(), options.deadlineTick, response.bodyEnd);
  response.headers = ReadHeaders(api, request.get());
  if (options.status != nullptr) {
    // The number form needs no room for the whole block.
    DWORD size = sizeof response.status;
    if (!api.HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &response.status,
                            &size, nullptr))
      response.status = 0;
  }
  // The owners close request, connection and root in this order.
  return true;
}

}  // namespace

ByteSet WebFetch(const std::string& url, const WebFetchOptions& options, const WinInetApi& api) {
  Response response;
  if (!Exchange(url, options, api, response)) return {};

  std::string newCookies = CollectSetCookies(response.headers);
  if (options.mergeCookies && options.cookies != nullptr)
    newCookies = MergeCookies(*options.cookies, newCookies);
  if (options.responseHeaders != nullptr) *options.responseHeaders = std::move(response.headers);
  if (options.newCookies != nullptr) *options.newCookies = std::move(newCookies);
  if (options.status != nullptr) *options.status = static_cast<int>(response.status);
  if (options.bodyEnd != nullptr) *options.bodyEnd = response.bodyEnd;
  return std::move(response.body);
}

PageAnswer WebFetchAnswer(const std::string& url, std::uint64_t deadlineTick) {
  PageAnswer answer;
  WebFetchOptions options;
  options.deadlineTick = deadlineTick;
  options.responseHeaders = &answer.headers;
  options.status = &answer.status;
  options.bodyEnd = &answer.bodyEnd;
  answer.body = WebFetch(url, options);
  return answer;
}

ByteSet WebFetch(const std::string& url, const WebFetchOptions& options) {
  const WinInetApi* api = SystemWinInet();
  if (api == nullptr) return {};
  return WebFetch(url, options, *api);
}
