/*
 * Splits an http or https URL with InternetCrackUrlA and uses the parts in two ways: to key its
 * server as lower-case host and port, and to open a GET request in WinINet's three steps. Those
 * steps set the receive timeout on the request before it is sent. Every failure gives an empty
 * handle. On success the connection handle is released, and only the request handle is returned.
 */
#include "filedl/ArchiveRequest.h"

#include <optional>

#include "text/Text.h"

namespace filedl {

namespace {

// A part that InternetCrackUrlA did not find comes back as a null pointer and becomes an empty
// string. Otherwise its length bytes are copied out of the URL's own buffer.
std::string Part(const char* at, DWORD length) { return at ? std::string(at, length) : std::string(); }

// The parts of an http(s) URL that the three steps take; nothing for any
// other URL.
struct UrlParts {
  bool secure = false;
  std::string host, user, password, object;
  INTERNET_PORT port = 0;
};

std::optional<UrlParts> CrackUrl(const std::string& url) {
  // Lengths of 1 with null pointers: the parts are pointed out in `url`.
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
    return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  UrlParts cracked;
  cracked.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  cracked.host = Part(parts.lpszHostName, parts.dwHostNameLength);
  cracked.user = Part(parts.lpszUserName, parts.dwUserNameLength);
  cracked.password = Part(parts.lpszPassword, parts.dwPasswordLength);
  cracked.object = Part(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query, which InternetCrackUrlA counts as extra info, follows the path, so "/get?id=7" is
  // sent whole as the object.
  if (parts.lpszExtraInfo) cracked.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (cracked.object.empty()) cracked.object.push_back('/');
  // Where the URL names no port, InternetCrackUrlA gives the scheme's default, 80 or 443.
  cracked.port = parts.nPort;
  return cracked;
}

}  // namespace

std::optional<std::string> ArchiveServer(const std::string& url) {
  const auto parts = CrackUrl(url);
  if (!parts) return std::nullopt;
  return text::Lower(parts->host) + ":" + text::DecimalText(parts->port);
}

win::InternetHandle OpenArchiveRequest(HINTERNET internet, const std::string& url, const std::string& headers,
                                       DWORD flags, DWORD receiveTimeoutMs) {
  const auto parts = CrackUrl(url);
  if (!parts) return {};
  if (parts->secure) flags |= INTERNET_FLAG_SECURE;

  // An empty user and password are passed as null pointers, not as empty strings.
  win::InternetHandle connection(InternetConnectA(
      internet, parts->host.c_str(), parts->port, parts->user.empty() ? nullptr : parts->user.c_str(),
      parts->password.empty() ? nullptr : parts->password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  win::InternetHandle request(
      HttpOpenRequestA(connection.get(), "GET", parts->object.c_str(), nullptr, nullptr, nullptr, flags, 0));
  if (!request) return {};
  InternetSetOptionA(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs,
                     sizeof receiveTimeoutMs);
  if (!HttpSendRequestA(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0))
    return {};
  // Closing the connection would close the request below it: it is left to
  // the internet handle above it, which closes it.
  static_cast<void>(connection.release());
  return request;
}

void LetTheBodyTakeItsTime(HINTERNET request, DWORD receiveTimeoutMs) {
  InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs, sizeof receiveTimeoutMs);
}

}  // namespace filedl
