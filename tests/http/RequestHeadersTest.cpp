#include "http/RequestHeaders.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* URL = "https://Icons.Example/tubiao/Index.html";

TEST(RequestHeaders, CapitaliseFirstTouchesOneAsciiLetter) {
  EXPECT_EQ(CapitaliseFirst(""), "");
  EXPECT_EQ(CapitaliseFirst("abc"), "Abc");
  EXPECT_EQ(CapitaliseFirst("aBC"), "ABC");
  EXPECT_EQ(CapitaliseFirst("1a"), "1a");
  EXPECT_EQ(CapitaliseFirst("\xE1\xE2"), "\xE1\xE2");
}

TEST(RequestHeaders, NormaliseCapitalisesNameWordsAndDropsLinesWithoutColon) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"user-agent: x\r\ncontent-type: y\r\n", "User-Agent: x\r\nContent-Type: y"},
      {"ACCEPT-language: en", "ACCEPT-Language: en"},  // never lower-cased
      {" x-y: z", " x-Y: z"},                          // a leading blank keeps the name small
      {"no colon\r\n\r\na:b", "A:b"},
      {"x-: v\r\na--b: w", "X-: v\r\nA--B: w"},
      {"accept: text/x-y; q=a-b", "Accept: text/x-y; q=a-b"},  // the value is left alone
      {"", ""},
      {"\r\n\r\n", ""},
      {"nothing here", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseHeaderNames(c.in), c.out) << c.in;
}

TEST(RequestHeaders, PickUserAgentFallsBackOnTheFirstColon) {
  struct Case {
    const char* headers;
    std::string agent;
  } cases[] = {
      {"", DEFAULT_USER_AGENT},
      {"Accept: */*", DEFAULT_USER_AGENT},
      {"Accept: x\r\nUser-Agent:  My Agent \r\nB: c", "My Agent"},
      {"User-Agent:\xA1\xA1Z\xA1\xA1", "Z"},
      {"User-Agent: ", ""},
      {"User-Agent: \r\nAccept: x", "\r\nAccept: x"},
      // Found by the case-insensitive test, missed by the case-sensitive cut.
      {"USER-AGENT: Caps", "Caps"},
      {"Accept: a\r\nuser-agent: b", "a\r\nuser-agent: b"},
  };
  for (const auto& c : cases) EXPECT_EQ(PickUserAgent(c.headers), c.agent) << c.headers;
}

TEST(RequestHeaders, CompleteAddsMissingDefaultsInOrder) {
  const std::string referer = std::string("Referer: ") + URL;
  struct Case {
    const char* headers;
    int method;
    std::string expected;
  } cases[] = {
      {"", 0, "Accept: */*\r\n" + referer + "\r\nAccept-Language: zh-cn"},
      {"", 1,
       "Accept: */*\r\n" + referer +
           "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"", 3, "Accept: */*\r\n" + referer + "\r\nAccept-Language: zh-cn"},
      {"Accept-Language: en", 0, "Accept-Language: en\r\nAccept: */*\r\n" + referer},
      // A name inside another header's value counts as present.
      {"X-Note: see REFERER: here", 2, "X-Note: see REFERER: here\r\nAccept: */*\r\nAccept-Language: zh-cn"},
      {"content-type: text/plain\r\naccept: a", 1,
       "content-type: text/plain\r\naccept: a\r\n" + referer + "\r\nAccept-Language: zh-cn"},
      // Unnormalised text keeps its final CR LF: an empty line follows.
      {"A: b\r\n", 0, "A: b\r\n\r\nAccept: */*\r\n" + referer + "\r\nAccept-Language: zh-cn"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompleteRequestHeaders(c.headers, URL, c.method), c.expected) << c.headers;
}

TEST(RequestHeaders, CookieLine) {
  EXPECT_EQ(AddCookieLine("H: v", ""), "H: v");
  EXPECT_EQ(AddCookieLine("", "a=1"), "\r\nCookie: a=1");
  EXPECT_EQ(AddCookieLine("H: v", " a=1; b=2 "), "H: v\r\nCookie:  a=1; b=2 ");
  EXPECT_EQ(AddCookieLine("H: v", "Cookie: a=1"), "H: v\r\nCookie: a=1");
  EXPECT_EQ(AddCookieLine("H: v", "cookie: a=1"), "H: v\r\nCookie: cookie: a=1");
}

TEST(RequestHeaders, TheSystemsOwnBlock) {
  const std::string headers = NormaliseHeaderNames("");
  EXPECT_EQ(PickUserAgent(headers), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(AddCookieLine(CompleteRequestHeaders(headers, URL, 0), ""),
            std::string("Accept: */*\r\nReferer: ") + URL + "\r\nAccept-Language: zh-cn");
}

}  // namespace
