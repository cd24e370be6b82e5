// The catalogue page URLs both benchmark programs fetch, and their clock.
#pragma once

#include <string>
#include <vector>

// "https://HOST/tubiao/index.html", then index_2.html .. index_PAGES.html.
std::vector<std::string> PageUrls(const std::string& host, int pages);
// Seconds on a monotonic clock.
double Seconds();
