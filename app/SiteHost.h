// SITE_HOST: the icon site's host name (optionally "host:port"), fixed when the
// program is built (CMake cache variable TUVALEN_SITE_HOST). Every site address
// is "https://" + SITE_HOST + a path.
#pragma once

extern const char* const SITE_HOST;
