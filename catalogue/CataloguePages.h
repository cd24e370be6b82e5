// Addresses of the catalogue pages and the pattern that finds the packs on
// them. Plain computation over texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "https://" + host + "/tubiao/index.html" for page 1,
// "https://" + host + "/tubiao/index_" + page + ".html" for any other page.
std::string CataloguePageAddress(std::string_view host, std::int64_t page);

// The pack link pattern: group 1 is the pack id, group 2 the pack name. The
// host goes in as plain text (its dots match any character, as does the one
// before "htm").
std::string PackLinkPattern(std::string_view host);
