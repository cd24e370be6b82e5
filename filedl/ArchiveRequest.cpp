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
win::InternetHandle SendRequest(HINTERNET internet, const std::string& url, const std::string& headers,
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

// One opening, shared by the thread that opens and the caller that waits.
struct Opening {
  HINTERNET internet;
  std::string url, headers;
  DWORD flags, receiveTimeoutMs;
  win::KernelHandle answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  bool done = false;  // the steps ended while the caller waited
  bool late = false;  // the caller stopped waiting first
  win::InternetHandle request;
  win::InternetHandle kept;  // the internet handle, once the caller left
};

DWORD WINAPI OpenOnItsThread(LPVOID parameter) {
  const std::unique_ptr<std::shared_ptr<Opening>> own(static_cast<std::shared_ptr<Opening>*>(parameter));
  Opening& opening = **own;
  win::InternetHandle request;
  try {
    request =
        SendRequest(opening.internet, opening.url, opening.headers, opening.flags, opening.receiveTimeoutMs);
  } catch (...) {
  }
  const std::lock_guard guard(opening.lock);
  // Nobody takes the answer: it goes, and with the last owner the internet
  // handle and the connection below it.
  if (opening.late) return 0;
  opening.request = std::move(request);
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
  if (opening->done) return {std::move(opening->request), false};
  opening->late = true;
  opening->kept = std::move(internet);
  return {{}, true};
}

}  // namespace filedl
