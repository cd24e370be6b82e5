/*
 * Binds AskForPage to WebFetch in two ways. FetchPage sleeps through the pauses, while
 * FetchPageWithin limits each request to limitMs and dispatches messages while pausing. Both cap
 * bodies at PAGE_BYTES_LIMIT and read the local clock with std::time.
 */
#include "http/PageFetch.h"

#include <windows.h>

#include <ctime>

#include "http/WebFetch.h"
#include "http/WebFetchWithin.h"
#include "win/MessagePump.h"

namespace {

std::int64_t ClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

FetchedPage FetchPage(const std::string& url) {
  return AskForPage([&url] { return WebFetchAnswer(url); }, [](std::uint32_t ms) { Sleep(ms); }, ClockSeconds,
                    PAGE_BYTES_LIMIT);
}

FetchedPage FetchPageWithin(const std::string& url, std::uint32_t limitMs) {
  return AskForPage([&url, limitMs] { return WebFetchAnswerWithin(url, limitMs); },
                    [](std::uint32_t ms) { win::PauseDispatching(ms); }, ClockSeconds, PAGE_BYTES_LIMIT);
}
