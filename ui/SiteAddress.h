// The icon site's addresses. SITE_HOST is the site's host name (optionally
// "host:port"), fixed when the program is built (CMake cache variable
// TUVALEN_SITE_HOST; test programs put their test site's host in its place).
// Plain computation apart from that one constant.
#pragma once

#include <string>
#include <string_view>

extern const char* const SITE_HOST;

// "https://" + host + path: every address on the site. `path` starts with "/".
std::string SiteAddress(std::string_view path, std::string_view host = SITE_HOST);
