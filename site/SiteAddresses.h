// The icon site's addresses. SITE_HOST is the site's host name (optionally
// "host:port"), fixed when the program is built (CMake cache variable
// TUVALEN_SITE_HOST; test programs put their test site's host in its place).
// Plain computation apart from that one constant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern const char* const SITE_HOST;

// "https://" + host + path: every address on the site. `path` starts with "/".
std::string SiteAddress(std::string_view path, std::string_view host = SITE_HOST);

// "https://" + host + "/tubiao/index.html" for page 1,
// "https://" + host + "/tubiao/index_" + page + ".html" for any other page.
std::string CataloguePageAddress(std::string_view host, std::int64_t page);

// A pack's detail page: "https://" + host + "/tubiao/" + packId + ".htm".
std::string DetailPageAddress(const std::string& packId, std::string_view host = SITE_HOST);
