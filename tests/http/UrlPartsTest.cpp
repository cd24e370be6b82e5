#include "http/UrlParts.h"

#include <gtest/gtest.h>

namespace {

TEST(TextBetween, FindsTheRightMarkerBehindTheLeftOne) {
  struct Case {
    const char* text;
    const char* left;
    const char* right;
    const char* expected;
  } cases[] = {
      {"a<b>c", "<", ">", "b"},
      {"b>a<c>d>", "<", ">", "c"},  // the right marker before the left one does not count
      {"a<>c", "<", ">", ""},
      {"a<b", "<", ">", ""},  // no right marker behind the left one
      {"a>b", "<", ">", ""},  // no left marker
      {"href=\"x.rar\" target", "href=#引号", "#引号", "x.rar"},
      {"\xD6\xD0<\xD6\xD0>", "<", ">", "\xD6\xD0"},
      {"\xD6<x>", "<", ">", ""},  // D6 3C is one character: no "<" in it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected)
        << c.text << " | " << c.left << " | " << c.right;
  }
}

TEST(UrlSplitting, HostPortAndPathOfEveryShape) {
  struct Case {
    const char* url;
    const char* host;
    const char* hostWithPort;
    int port;
    const char* path;
  } cases[] = {
      {"https://Icons.Example.COM/tubiao/index.html", "icons.example.com", "icons.example.com", 443,
       "/tubiao/index.html"},
      {"https://Host:8443/a/B?x=1", "host", "host:8443", 8443, "/a/B?x=1"},
      {"https://Host", "host", "host", 443, "/"},
      {"http://Host/", "host", "host", 80, "/"},
      {"Host/a/b", "host", "host", 80, "/a/b"},
      {"HOST:81", "host", "host:81", 81, "/"},
      {"Host", "host", "host", 80, "/"},
      {"Host/", "host", "host", 80, "/"},
      // The scheme in capitals is still the scheme.
      {"HTTPS://Host/Path", "host", "host", 443, "/Path"},
      {"HTTP://Host:8080/x", "host", "host:8080", 8080, "/x"},
      // Only "/" ends the host: a query glued to it is part of it.
      {"https://Host?x=/y", "host?x=", "host?x=", 443, "/y"},
      // No scheme, but a later "http://" decides the host.
      {"Host/go?to=http://Other/z", "other", "other", 80, "/z"},
      // Other schemes are not known.
      {"ftp://Host/a", "ftp", "ftp:", 0, "//Host/a"},
      // User information is not known either.
      {"http://user:pass@Host/x", "user", "user:pass@host", 0, "/x"},
      {"http://user:81pw@Host/x", "user", "user:81pw@host", 81, "/x"},
      // Five letters decide the port, not the whole scheme.
      {"httpsHost/a", "httpshost", "httpshost", 443, "/a"},
      {"https://\xD6\xD0Host/\xD6\xD0/A", "\xD6\xD0host", "\xD6\xD0host", 443, "/\xD6\xD0/A"},
      {"", "", "", 80, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url, false), c.host);
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

}  // namespace
