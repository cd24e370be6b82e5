// Arbitrary bytes through the URL, header and cookie steps: no crash, no read
// outside a text, whatever the bytes (a GBK lead byte as the last byte too).
#include <cstddef>
#include <cstdint>
#include <string>

#include "http/Cookies.h"
#include "http/RequestHeaders.h"
#include "http/UrlParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  // Two cuts give three texts: the markers of TextBetween, old and new cookies.
  const std::size_t first = size ? data[0] % (size + 1) : 0;
  const std::size_t second = first + (size > 1 ? data[1] % (size - first + 1) : 0);
  const std::string a = all.substr(0, first), b = all.substr(first, second - first), c = all.substr(second);

  (void)TextBetween(all, b.substr(0, 4), c.substr(0, 3));
  (void)TextBetween(c, a, b);
  (void)UrlHost(all, size & 1);
  (void)UrlPort(all);
  (void)UrlPath(all);

  const std::string headers = NormaliseHeaderNames(all);
  (void)CapitaliseFirst(all);
  (void)PickUserAgent(all);
  (void)PickUserAgent(headers);
  (void)AddCookieLine(CompleteRequestHeaders(headers, a, size ? data[size - 1] % 3 : 0), c);

  std::string fresh = CollectSetCookies(all);
  std::string old = b;
  (void)MergeCookies(old, fresh);
  std::string oldAgain = a, freshAgain = c;
  (void)MergeCookies(oldAgain, freshAgain);
  (void)CookieName(all);
  (void)RemoveDuplicateItems(all, a.substr(0, 2));
  return 0;
}
