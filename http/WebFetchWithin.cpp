#include "http/WebFetchWithin.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "http/WebFetch.h"
#include "win/StartThread.h"
#include "win/UniqueHandle.h"

namespace {

// Shared by the fetching thread and the caller; the body is the caller's
// only once the event is set.
struct Fetch {
  std::string url;
  ByteSet body;
  win::KernelHandle fetched{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

DWORD WINAPI FetchOnItsThread(LPVOID parameter) {
  const std::unique_ptr<std::shared_ptr<Fetch>> own(static_cast<std::shared_ptr<Fetch>*>(parameter));
  Fetch& fetch = **own;
  try {
    fetch.body = WebFetch(fetch.url);
  } catch (...) {
    fetch.body.clear();
  }
  SetEvent(fetch.fetched.get());
  return 0;
}

}  // namespace

ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs) {
  auto fetch = std::make_shared<Fetch>();
  fetch->url = url;
  if (!fetch->fetched) return {};
  auto forThread = std::make_unique<std::shared_ptr<Fetch>>(fetch);
  const win::KernelHandle thread = StartThread(FetchOnItsThread, forThread.get());
  if (!thread) return {};
  static_cast<void>(forThread.release());  // the fetching thread owns its share now
  if (WaitForSingleObject(fetch->fetched.get(), limitMs) != WAIT_OBJECT_0) return {};
  return std::move(fetch->body);
}
