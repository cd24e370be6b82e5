#include "http/Cookies.h"

#include <gtest/gtest.h>

namespace {

TEST(Cookies, WorkedExample) {
  const std::string headers =
      "HTTP/1.1 200 OK\r\n"
      "Content-Type: text/html\r\n"
      "Set-Cookie: sid=abc; path=/; HttpOnly\r\n"
      "Set-Cookie: lang=zh\r\n"
      "Set-Cookie: old=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
      "Content-Length: 7\r\n"
      "\r\n";
  std::string collected = CollectSetCookies(headers);
  EXPECT_EQ(collected, "sid=abc; lang=zh; old=deleted");

  std::string old = "a=1; old=5; sid=zzz; b=2;";
  EXPECT_EQ(MergeCookies(old, collected), "sid=abc; lang=zh; a=1; b=2");
  EXPECT_EQ(old, "sid=abc; lang=zh; a=1; b=2");
  EXPECT_EQ(collected, "sid=abc; lang=zh; old=deleted");
}

TEST(Cookies, CollectUsesExactSetCookieLinesOnly) {
  struct Case {
    std::string headers;
    const char* cookies;
  } cases[] = {
      {"", ""},
      {"HTTP/1.1 200 OK\r\nContent-Type: x\r\n\r\n", ""},
      {std::string(5000, ' '), ""},  // the text left when the headers could not be read
      {"set-cookie: a=1\r\nSet-Cookie:b=2\r\nX-Set-Cookie: c=3", ""},
      {"Set-Cookie:  a=1  \r\n", "a=1"},
      {"Set-Cookie: a=1\r\nSet-Cookie: a=2; path=/\r\nSet-Cookie: a=1", "a=1; a=2; a=1"},
      // Without ";" every "Set-Cookie:" in any letter case is taken out.
      {"Set-Cookie: x=SET-COOKIE:y", "x=y"},
      {"Set-Cookie: \xD6\xD0=\xCE\xC4; path=/", "\xD6\xD0=\xCE\xC4"},
  };
  for (const auto& c : cases) EXPECT_EQ(CollectSetCookies(c.headers), c.cookies) << c.headers;
}

TEST(Cookies, MergeKeepsNewPairsFirstAndDropsDeletedAndRepeated) {
  struct Case {
    const char* old;
    const char* fresh;
    const char* merged;
  } cases[] = {
      {"", "", ""},
      {" a=1; a=2; b=deleted; c=3 ", "", "a=1; c=3"},
      {"a=1", "a=2; a=3", "a=2; a=3"},               // new pairs of one name both stay
      {"", "a=1; a=1", "a=1"},                       // unless byte-identical
      {"a=1;b=2; c=3", "b=9", "b=9; a=1;b=2; c=3"},  // ";" without blank: one pair named a
      {"a=1;b=2; c=3", "a=9", "a=9; c=3"},
      {"x=deleted ; y=1", "", "x=deleted ; y=1"},  // the blank keeps it
      {"x=Deleted", "y=deleted", "x=Deleted"},
      {" a=1;", "b=2;", "b=2; a=1"},
      {" k =1", "k=2", "k=2"},  // names are trimmed before they are compared
      {"K=1", "k=2", "k=2; K=1"},
  };
  for (const auto& c : cases) {
    std::string old = c.old, fresh = c.fresh;
    EXPECT_EQ(MergeCookies(old, fresh), c.merged) << c.old << " + " << c.fresh;
    EXPECT_EQ(old, c.merged);
  }
}

TEST(Cookies, NamesAndDuplicateItems) {
  EXPECT_EQ(CookieName(" a =1=2"), "a");
  EXPECT_EQ(CookieName("flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(RemoveDuplicateItems("a,b,a,,c,,", ","), "a,b,,c");
  EXPECT_EQ(RemoveDuplicateItems("", "; "), "");
  EXPECT_EQ(RemoveDuplicateItems("a=1; a=1 ; a=1", "; "), "a=1; a=1 ");
}

}  // namespace
