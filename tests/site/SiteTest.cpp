/*
 * Checks the site's address and pattern builders: catalogue page 1 maps to index.html and every
 * other number, 0 included, to index_N.html, and the pack link pattern takes the host in verbatim,
 * dots unescaped.
 */
#include "site/SiteAddresses.h"
#include "site/SitePatterns.h"

#include <gtest/gtest.h>

TEST(SiteAddresses, CataloguePageOneIsIndexAndOthersAreNumbered) {
  EXPECT_EQ(CataloguePageAddress("ex.test", 1), "https://ex.test/tubiao/index.html");
  EXPECT_EQ(CataloguePageAddress("ex.test", 2), "https://ex.test/tubiao/index_2.html");
  EXPECT_EQ(CataloguePageAddress("ex.test:8443", 288), "https://ex.test:8443/tubiao/index_288.html");
  EXPECT_EQ(CataloguePageAddress("ex.test", 0), "https://ex.test/tubiao/index_0.html");
}

TEST(SitePatterns, PackLinkPatternTakesTheHostAsPlainText) {
  EXPECT_EQ(PackLinkPattern("127.0.0.1:8443"),
            "href=\"//127.0.0.1:8443/tubiao/(.*?).htm\" alt=\"(.*?)\"><img src2=\"//");
}
