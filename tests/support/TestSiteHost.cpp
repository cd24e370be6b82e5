// The site host that the program's code sees in test programs: the test site
// started by tools/with-site.sh, in place of the host fixed at build time.
#include <windows.h>

#include "site/SiteAddresses.h"

namespace {
char g_testSiteHost[64] = "127.0.0.1:1";
const bool g_hostRead = [] {
  DWORD n = GetEnvironmentVariableA("TUVALEN_TEST_SITE_HTTPS", g_testSiteHost, sizeof g_testSiteHost);
  return n > 0 && n < sizeof g_testSiteHost;
}();
}  // namespace

extern const char* const SITE_HOST = g_testSiteHost;
