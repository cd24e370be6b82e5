#include "http/WebFetchWithin.h"

#include <windows.h>

#include "http/UrlParts.h"
#include "http/WebFetch.h"

win::WorkPlaces& PageFetchPlaces() {
  // Never destroyed: a fetch left behind gives its place back whenever it ends.
  static win::WorkPlaces& places = *new win::WorkPlaces(PAGE_PLACES_PER_SERVER, PAGE_PLACES);
  return places;
}

std::string PageServer(const std::string& url) {
  // The host and port WebFetch connects to.
  return UrlHost(url, false) + ":" + text::DecimalText(UrlPort(url));
}

PageAnswer WebFetchAnswerWithin(const std::string& url, std::uint32_t limitMs) {
  // A fetch left behind stops reading when its caller left: the body that
  // would come has nobody to take it.
  const std::uint64_t deadlineTick = GetTickCount64() + limitMs;
  return win::RunWithin(PageFetchPlaces().Take(PageServer(url)), limitMs,
                        [url, deadlineTick] { return WebFetchAnswer(url, deadlineTick); })
      .value_or(PageAnswer{});
}

ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs) {
  return WebFetchAnswerWithin(url, limitMs).body;
}
