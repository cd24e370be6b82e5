#include "http/WebFetchWithin.h"

#include "http/WebFetch.h"
#include "win/RunWithin.h"

ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs) {
  return win::RunWithin(limitMs, [url] { return WebFetch(url); }).value_or(ByteSet{});
}
