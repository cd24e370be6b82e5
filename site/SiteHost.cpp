// The site host the program is built for; linked into the program only.
#include "site/SiteAddresses.h"

extern const char* const SITE_HOST = TUVALEN_SITE_HOST;
