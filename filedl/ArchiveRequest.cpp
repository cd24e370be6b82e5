#include "filedl/ArchiveRequest.h"

#include <memory>
#include <mutex>
#include <utility>

#include "win/StartThread.h"
#include "win/UniqueHandle.h"

namespace filedl {

namespace {

std::string Part(const char* at, DWORD length) { return at ? std::string(at, length) : std::string(); }

// The three steps, on whichever thread calls them.
HINTERNET SendRequest(HINTERNET internet, const std::string& url, const std::string& headers, DWORD flags,
                      DWORD receiveTimeoutMs) {
  // Lengths of 1 with null pointers: the parts are pointed out in `url`.
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
    return nullptr;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return nullptr;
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
  if (!connection) return nullptr;
  win::InternetHandle request(
      HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0));
  if (!request) return nullptr;
  InternetSetOptionA(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs,
                     sizeof receiveTimeoutMs);
  if (!HttpSendRequestA(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0))
    return nullptr;
  // Closing the connection would close the request below it.
  static_cast<void>(connection.release());
  return request.release();
}

// One opening, shared by the thread that opens and the caller that waits.
struct Opening {
  HINTERNET internet;
  std::string url, headers;
  DWORD flags, receiveTimeoutMs;
  win::KernelHandle answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  bool done = false;  // the steps ended while the caller waited
  bool late = false;  // the caller stopped waiting first
  HINTERNET request = nullptr;
  win::InternetHandle kept;  // the internet handle, once the caller left
};

DWORD WINAPI OpenOnItsThread(LPVOID parameter) {
  const std::unique_ptr<std::shared_ptr<Opening>> own(static_cast<std::shared_ptr<Opening>*>(parameter));
  Opening& opening = **own;
  HINTERNET request = nullptr;
  try {
    request =
        SendRequest(opening.internet, opening.url, opening.headers, opening.flags, opening.receiveTimeoutMs);
  } catch (...) {
  }
  const std::lock_guard guard(opening.lock);
  if (opening.late) {
    // Nobody takes the answer: it goes, and with the last owner the internet
    // handle and the connection below it.
    if (request) InternetCloseHandle(request);
    return 0;
  }
  opening.request = request;
  opening.done = true;
  SetEvent(opening.answered.get());
  return 0;
}

}  // namespace

OpenedRequest OpenArchiveRequest(win::InternetHandle& internet, const std::string& url,
                                 const std::string& headers, DWORD flags, DWORD receiveTimeoutMs,
                                 DWORD answerLimitMs) {
  auto opening = std::make_shared<Opening>();
  opening->internet = internet.get();
  opening->url = url;
  opening->headers = headers;
  opening->flags = flags;
  opening->receiveTimeoutMs = receiveTimeoutMs;
  if (!opening->answered) return {};
  auto forThread = std::make_unique<std::shared_ptr<Opening>>(opening);
  const win::KernelHandle thread = StartThread(OpenOnItsThread, forThread.get());
  if (!thread) return {};
  static_cast<void>(forThread.release());  // the opening thread owns its share now

  WaitForSingleObject(opening->answered.get(), answerLimitMs);
  const std::lock_guard guard(opening->lock);
  if (opening->done) return {opening->request, false};
  opening->late = true;
  opening->kept = std::move(internet);
  return {nullptr, true};
}

}  // namespace filedl
