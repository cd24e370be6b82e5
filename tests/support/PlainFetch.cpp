#include "support/PlainFetch.h"

#include <atomic>

#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "win/InternetHandle.h"

namespace testsupport {

namespace {

constexpr char FETCH_HEADER[] = "X-Plain-Fetch";
constexpr DWORD LOGGED_WITHIN_MS = 10000;

// Tells this fetch's request from every other in the site's log.
std::string NextFetchMark() {
  static std::atomic<unsigned> fetches{0};
  return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++fetches);
}

bool Logged(const std::string& mark) {
  for (const auto& request : testsite::Log())
    if (request.Header(FETCH_HEADER) == mark) return true;
  return false;
}

}  // namespace

std::string PlainFetch(const std::string& url) {
  const std::string mark = NextFetchMark();
  const std::string headers = std::string(FETCH_HEADER) + ": " + mark + "\r\n";
  const win::InternetHandle internet(InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  const win::InternetHandle request(InternetOpenUrlA(internet.get(), url.c_str(), headers.c_str(),
                                                     static_cast<DWORD>(headers.size()), INTERNET_FLAG_RELOAD,
                                                     0));
  std::string body;
  char buffer[65536];
  DWORD n = 0;
  while (request && InternetReadFile(request.get(), buffer, sizeof buffer, &n) && n > 0)
    body.append(buffer, n);
  if (request) WaitUntil([&] { return Logged(mark); }, LOGGED_WITHIN_MS);
  return body;
}

}  // namespace testsupport
