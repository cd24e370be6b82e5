#include "filedl/ArchiveRequest.h"

namespace filedl {

namespace {

std::string Part(const char* at, DWORD length) { return at ? std::string(at, length) : std::string(); }

}  // namespace

win::InternetHandle OpenArchiveRequest(HINTERNET internet, const std::string& url, const std::string& headers,
                                       DWORD flags, DWORD receiveTimeoutMs) {
  // Lengths of 1 with null pointers: the parts are pointed out in `url`.
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return {};
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return {};
  const std::string host = Part(parts.lpszHostName, parts.dwHostNameLength);
  const std::string user = Part(parts.lpszUserName, parts.dwUserNameLength);
  const std::string password = Part(parts.lpszPassword, parts.dwPasswordLength);
  std::string object = Part(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object.push_back('/');
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;

  win::InternetHandle connection(
      InternetConnectA(internet, host.c_str(), parts.nPort, user.empty() ? nullptr : user.c_str(),
                       password.empty() ? nullptr : password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  win::InternetHandle request(
      HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0));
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

}  // namespace filedl
