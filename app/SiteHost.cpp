/*
 * Gives SITE_HOST its build-time value.
 */
#include "app/SiteHost.h"

// extern gives this const external linkage.
extern const char* const SITE_HOST = TUVALEN_SITE_HOST;
