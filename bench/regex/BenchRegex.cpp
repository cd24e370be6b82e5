// bench_regex [ROUNDS]: fetches catalogue page 1 from the site named by
// TUVALEN_TEST_SITE_HTTPS and searches it ROUNDS times (default 50) with the
// pack link pattern, reading every id and name as a collection run does.
// Prints "page BYTES packs N ms_per_page MS".
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "http/WebFetch.h"
#include "regex/RegexObject.h"
#include "site/SiteAddresses.h"
#include "site/SitePatterns.h"
#include "text/CodePage.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
  if (rounds < 1) return 2;
  const std::string page = text::Utf8PageText(WebFetch(CataloguePageAddress(SITE_HOST, 1)));
  const std::string pattern = PackLinkPattern(SITE_HOST);
  RegexObject regex;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::size_t bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    regex.Search(pattern, page);
    for (int j = 1, n = regex.MatchCount(); j <= n; ++j)
      bytes += regex.SubMatchText(j, 1).size() + regex.SubMatchText(j, 2).size();
  }
  QueryPerformanceCounter(&end);
  const double ms =
      1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("page %zu packs %d ms_per_page %.3f\n", page.size(), regex.MatchCount(), ms / rounds);
  return bytes > 0 ? 0 : 1;  // no pack read: the page or the pattern is not what was meant
}
