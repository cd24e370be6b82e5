#include "http/WebFetchWithin.h"

#include <windows.h>

#include "http/WebFetch.h"
#include "win/RunWithin.h"

ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs) {
  // A fetch left behind stops reading when its caller left: the body that
  // would come has nobody to take it.
  WebFetchOptions options;
  options.deadlineTick = GetTickCount64() + limitMs;
  return win::RunWithin(limitMs, [url, options] { return WebFetch(url, options); }).value_or(ByteSet{});
}
