#include "support/PlainFetch.h"

#include "win/InternetHandle.h"

namespace testsupport {

std::string PlainFetch(const std::string& url) {
  const win::InternetHandle internet(InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  const win::InternetHandle request(
      InternetOpenUrlA(internet.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
  std::string body;
  char buffer[65536];
  DWORD n = 0;
  while (request && InternetReadFile(request.get(), buffer, sizeof buffer, &n) && n > 0)
    body.append(buffer, n);
  return body;
}

}  // namespace testsupport
