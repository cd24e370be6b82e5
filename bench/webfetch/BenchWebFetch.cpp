// bench_webfetch HOST PAGES: fetches the pages with WebFetch(url), as the
// catalogue collector does, and prints "SECONDS BYTES".
#include <cstdio>
#include <cstdlib>

#include "bench/webfetch/PageUrls.h"
#include "http/WebFetch.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const auto urls = PageUrls(argv[1], std::atoi(argv[2]));
  long long bytes = 0;
  const double start = Seconds();
  for (const auto& url : urls) bytes += static_cast<long long>(WebFetch(url).size());
  std::printf("%.3f %lld\n", Seconds() - start, bytes);
  return 0;
}
