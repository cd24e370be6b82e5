/*
 * Checks catalogue page addresses: page 1 maps to index.html, and every other number, 0 included,
 * maps to index_N.html, with any port kept.
 */
#include "catalogue/CataloguePages.h"

#include <gtest/gtest.h>

TEST(CataloguePages, PageOneIsIndexAndOthersAreNumbered) {
  EXPECT_EQ(CataloguePageAddress("ex.test", 1), "https://ex.test/tubiao/index.html");
  EXPECT_EQ(CataloguePageAddress("ex.test", 2), "https://ex.test/tubiao/index_2.html");
  EXPECT_EQ(CataloguePageAddress("ex.test:8443", 288), "https://ex.test:8443/tubiao/index_288.html");
  EXPECT_EQ(CataloguePageAddress("ex.test", 0), "https://ex.test/tubiao/index_0.html");
}

// The host goes into the pattern exactly as given, dots and colon unescaped.
TEST(CataloguePages, PatternTakesTheHostAsPlainText) {
  EXPECT_EQ(PackLinkPattern("127.0.0.1:8443"),
            "href=\"//127.0.0.1:8443/tubiao/(.*?).htm\" alt=\"(.*?)\"><img src2=\"//");
}
