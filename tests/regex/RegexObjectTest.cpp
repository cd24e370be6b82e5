// RegexObject against the real VBScript.RegExp class of the system.
#include "regex/RegexObject.h"

#include <windows.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "site/SitePatterns.h"

namespace {

// Indices are 1-based: MatchText(1) is the first match and SubMatchText(2, 1) group 1 of the
// second. With pattern and subject only, case is ignored and every match is returned;
// SubMatchCount gives the pattern's group count, here 1.
TEST(RegexObject, DefaultsIgnoreCaseAndReturnEveryMatch) {
  RegexObject re;
  ASSERT_TRUE(re.Search("AB(\\d)", "ab1 xx Ab2\naB3"));
  ASSERT_EQ(re.MatchCount(), 3);
  EXPECT_EQ(re.MatchText(1), "ab1");
  EXPECT_EQ(re.SubMatchText(2, 1), "2");
  EXPECT_EQ(re.SubMatchText(3, 1), "3");
  EXPECT_EQ(re.SubMatchCount(), 1);
  // Multiline by default: anchors hold at every line.
  ASSERT_TRUE(re.Search("^(\\w+)$", "one\ntwo"));
  EXPECT_EQ(re.MatchCount(), 2);
}

// Each row gives the three flags passed after the subject; over "ab", "AB" and "Ab" on three
// lines, only all three permissive settings find 3.
TEST(RegexObject, OptionsAreHonoured) {
  struct Case {
    bool caseSensitive, multiline, global;
    int count;
  } cases[] = {
      {true, true, true, 1},    // only "ab" itself
      {false, true, false, 1},  // first match only
      {false, false, true, 1},  // "^" only at the very start
      {false, true, true, 3},
  };
  for (const Case& c : cases) {
    RegexObject re;
    ASSERT_TRUE(re.Search("^ab", "ab\nAB\nAb", c.caseSensitive, c.multiline, c.global));
    EXPECT_EQ(re.MatchCount(), c.count) << c.caseSensitive << c.multiline << c.global;
  }
}

// The lazy "." does not cross the line feed, so the first pair, spread over two lines, yields
// nothing and the one match is "three".
TEST(RegexObject, LazyGroupStopsAtLineFeed) {
  RegexObject re;
  ASSERT_TRUE(re.Search("<b>(.*?)</b>", "<b>one\ntwo</b> <b>three</b>"));
  ASSERT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.SubMatchText(1, 1), "three");
}

// A never-searched object and a search that found nothing answer alike; Search still returns true
// for a valid pattern without matches, so false means a rejected pattern.
TEST(RegexObject, NothingToReadGivesEmptyResults) {
  RegexObject fresh;
  EXPECT_EQ(fresh.MatchCount(), 0);
  EXPECT_EQ(fresh.MatchText(1), "");
  EXPECT_EQ(fresh.SubMatchText(1, 1), "");
  EXPECT_EQ(fresh.SubMatchCount(), 0);
  EXPECT_EQ(fresh.GetPattern(), "");
  EXPECT_EQ(fresh.ReplaceMatches("x"), "");

  RegexObject none;
  EXPECT_TRUE(none.Search("(z+)", "abc"));
  EXPECT_EQ(none.MatchCount(), 0);
  EXPECT_EQ(none.SubMatchText(1, 1), "");
  EXPECT_EQ(none.SubMatchCount(), 0);
}

// The first search is case-sensitive and non-global, giving one match in "a a"; the second, with
// defaults, finds both.
TEST(RegexObject, SecondSearchForgetsTheFirst) {
  RegexObject re;
  ASSERT_TRUE(re.Search("(a)", "a a", true, true, false));
  ASSERT_EQ(re.MatchCount(), 1);
  // Options of the first search do not carry over: defaults again.
  ASSERT_TRUE(re.Search("(A)", "a a"));
  EXPECT_EQ(re.MatchCount(), 2);
  // A rejected pattern leaves nothing of the earlier matches.
  EXPECT_FALSE(re.Search("(a", "a a"));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.MatchText(1), "");
  EXPECT_EQ(re.SubMatchText(1, 1), "");
  EXPECT_EQ(re.SubMatchCount(), 0);
}

// With two matches of two groups, 0, negatives, one past the count and the int extremes all give
// empty text and set the optional position to -1.
TEST(RegexObject, IndicesOutOfRangeGiveEmptyText) {
  RegexObject re;
  ASSERT_TRUE(re.Search("(\\w)(\\d)", "a1 b2"));
  ASSERT_EQ(re.MatchCount(), 2);
  ASSERT_EQ(re.SubMatchText(2, 2), "2");
  const int bad[][2] = {{0, 1}, {-1, 1}, {INT_MIN, 1}, {3, 1}, {INT_MAX, 1},
                        {1, 0}, {1, -1}, {1, INT_MIN}, {1, 3}, {1, INT_MAX}};
  for (const auto& b : bad) {
    int position = 99;
    EXPECT_EQ(re.SubMatchText(b[0], b[1], &position), "") << b[0] << "," << b[1];
    EXPECT_EQ(position, -1) << b[0] << "," << b[1];
  }
  for (int match : {0, -1, INT_MIN, 3}) {
    int position = 99;
    EXPECT_EQ(re.MatchText(match, &position), "") << match;
    EXPECT_EQ(position, -1) << match;
  }
}

// In "(a)|(b)" on "b", group 1 took no part: empty text with position -1, while group 2 gives "b"
// at offset 0.
TEST(RegexObject, GroupThatTookNoPartIsEmpty) {
  RegexObject re;
  ASSERT_TRUE(re.Search("(a)|(b)", "b"));
  ASSERT_EQ(re.MatchCount(), 1);
  int position = 99;
  EXPECT_EQ(re.SubMatchText(1, 1, &position), "");
  EXPECT_EQ(position, -1);
  EXPECT_EQ(re.SubMatchText(1, 2, &position), "b");
  EXPECT_EQ(position, 0);
}

// "#引号" stays literal unless the sixth argument is true; then each becomes a double quote before
// searching, which GetPattern shows.
TEST(RegexObject, QuoteMarkerOnlyWhenAsked) {
  const std::string subject = "<a href=\"x.htm\">#引号</a>";
  RegexObject re;
  ASSERT_TRUE(re.Search("href=#引号(.*?)#引号", subject));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.GetPattern(), "href=#引号(.*?)#引号");
  ASSERT_TRUE(re.Search("href=#引号(.*?)#引号", subject, false, true, true, true));
  ASSERT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.SubMatchText(1, 1), "x.htm");
  EXPECT_EQ(re.GetPattern(), "href=\"(.*?)\"");
}

// Chinese text goes in and comes back byte for byte; with the program's link patterns, group 1
// runs from the address through the target attribute up to "点击".
TEST(RegexObject, GbkTextsSurviveTheRoundTrip) {
  RegexObject re;
  ASSERT_TRUE(re.Search("<h1>(.*?)</h1>", "<h1>风景图标3之1</h1>"));
  EXPECT_EQ(re.SubMatchText(1, 1), "风景图标3之1");

  // A detail page's two links, one per line, searched with the program's
  // patterns, which hold Chinese too.
  const std::string detail =
      "<h1>风景图标</h1>\n"
      "<a href='http://127.0.0.1:9/down/3001/telecom.rar' target='_blank'>点击电信下载</a>\n"
      "<a href='http://127.0.0.1:9/down/3001/unicom.rar' target='_blank'>点击联通下载</a>\n";
  ASSERT_TRUE(re.Search(TELECOM_LINK_PATTERN, detail));
  ASSERT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.SubMatchText(1, 1), "http://127.0.0.1:9/down/3001/telecom.rar' target='_blank'>点击");
  ASSERT_TRUE(re.Search(UNICOM_LINK_PATTERN, detail));
  EXPECT_EQ(re.SubMatchText(1, 1), "http://127.0.0.1:9/down/3001/unicom.rar' target='_blank'>点击");
}

// Catalogue markup as the site serves it, searched with the program's pattern.
std::string CatalogueItem(const std::string& host, const std::string& id, const std::string& name) {
  // The name goes in unescaped, so quotes in it stand inside alt="..." as they are.
  return "<li><a href=\"//" + host + "/tubiao/" + id + ".htm\" alt=\"" + name + "\"><img src2=\"//" + host +
         "/tubiao/img/" + id + ".png\" /></a><p>" + name + "</p></li>\n";
}

// Group 1 is the id from the .htm address, group 2 the alt text; the lazy group stops only at the
// `"><img` that follows, so a name with quotes or "?" comes through whole.
TEST(RegexObject, CataloguePatternYieldsIdAndName) {
  const std::string host = "127.0.0.1:8443";
  const std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>图标 第3页</title>"
      "</head><body>\n<ul class=\"packs\">\n" +
      CatalogueItem(host, "3001", "风景图标3之1") + CatalogueItem(host, "3002", "Flat Icons \"Q\"") +
      CatalogueItem(host, "3003", "卡通?图标") + "</ul>\n</body></html>\n";
  RegexObject re;
  ASSERT_TRUE(re.Search(PackLinkPattern(host), page));
  ASSERT_EQ(re.MatchCount(), 3);
  EXPECT_EQ(re.SubMatchText(1, 1), "3001");
  EXPECT_EQ(re.SubMatchText(1, 2), "风景图标3之1");
  EXPECT_EQ(re.SubMatchText(2, 1), "3002");
  EXPECT_EQ(re.SubMatchText(2, 2), "Flat Icons \"Q\"");
  EXPECT_EQ(re.SubMatchText(3, 2), "卡通?图标");
}

// Offsets are 0-based bytes: "图标9 " is 6 bytes, so "x12" is at 6; "图" after "x12 " puts "x9" at 12
// and its group at 13, not at the earlier "9" at 4.
TEST(RegexObject, PositionsAreByteOffsetsInTheSubject) {
  RegexObject re;
  // Two GBK characters (4 bytes) before the first match; the group's text
  // also occurs earlier in the subject than in its match.
  ASSERT_TRUE(re.Search("x(\\d+)", "图标9 x12 图x9"));
  ASSERT_EQ(re.MatchCount(), 2);
  int position = 99;
  EXPECT_EQ(re.MatchText(1, &position), "x12");
  EXPECT_EQ(position, 6);
  EXPECT_EQ(re.MatchText(2, &position), "x9");
  EXPECT_EQ(position, 12);
  EXPECT_EQ(re.SubMatchText(2, 1, &position), "9");
  EXPECT_EQ(position, 13);
}

// Replaces in the last Search's subject with its pattern; "$1" stands for group 1, and the pattern
// stays as it was.
TEST(RegexObject, ReplaceMatchesRewritesTheLastSubject) {
  RegexObject re;
  ASSERT_TRUE(re.Search("(\\d)", "图1 图2"));
  EXPECT_EQ(re.ReplaceMatches("<$1>"), "图<1> 图<2>");
  EXPECT_EQ(re.GetPattern(), "(\\d)");
}

// The copy keeps the results after the original is deleted, and a search on a further copy leaves
// this one's results alone.
TEST(RegexObject, CopySharesTheResults) {
  RegexObject* original = new RegexObject;
  ASSERT_TRUE(original->Search("(\\d)", "a1 b2"));
  RegexObject copy(*original);
  delete original;
  EXPECT_EQ(copy.MatchCount(), 2);
  EXPECT_EQ(copy.SubMatchText(2, 1), "2");
  EXPECT_EQ(copy.ReplaceMatches("#"), "a# b#");
  // The copy searches on its own engine from then on.
  RegexObject second(copy);
  ASSERT_TRUE(second.Search("z", "z"));
  EXPECT_EQ(copy.MatchCount(), 2);
}

}  // namespace
