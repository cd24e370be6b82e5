// The site host the program is built for; linked into the program only.
#include "ui/SiteAddress.h"

extern const char* const SITE_HOST = TUVALEN_SITE_HOST;
