// Arbitrary bytes through the URL, header and cookie steps, and through what
// reads an answer (its header block, HTTP dates, Retry-After): no crash, no
// read outside a text, whatever the bytes (a GBK lead byte as the last byte
// too), and what is read stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/AskAgain.h"
#include "http/Cookies.h"
#include "http/HttpDate.h"
#include "http/PageAnswer.h"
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

  // An answer: the dates the three forms can write lie between year 0 and
  // 9999; a status has three digits; a wait is never past its saturation.
  if (const auto seconds = HttpDateSeconds(all);
      seconds && (*seconds < -62167219200 || *seconds > 253402300799))
    std::abort();
  if (const auto status = StatusOf(all); status && (*status < 0 || *status > 999)) std::abort();
  const auto retryAfter = HeaderOf(all, "Retry-After");
  const auto wait = AskedWaitMs(retryAfter, HeaderOf(all, b), size ? static_cast<std::int8_t>(data[0]) : 0);
  if (wait && *wait > UINT64_MAX / 2) std::abort();
  (void)PauseBeforeAskingAgain(static_cast<int>(first % 5) - 1, wait);
  (void)JudgePage(
      {ByteSet(second % 4096), all, static_cast<int>(first % 700), static_cast<BodyEnd>(first % 4)}, first,
      0);
  return 0;
}
