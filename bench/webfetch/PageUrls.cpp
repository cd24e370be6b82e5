/*
 * Builds the catalogue page URLs the benchmarks fetch and reads a monotonic clock for timing them.
 */
#include "bench/webfetch/PageUrls.h"

#include <windows.h>

std::vector<std::string> PageUrls(const std::string& host, int pages) {
  std::vector<std::string> urls;
  // With pages 3 this gives index.html, index_2.html, index_3.html; with pages below 1 the list is
  // empty.
  for (int page = 1; page <= pages; ++page)
    urls.push_back("https://" + host +
                   (page == 1 ? "/tubiao/index.html" : "/tubiao/index_" + std::to_string(page) + ".html"));
  return urls;
}

double Seconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  // Only differences between two readings mean anything.
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}
