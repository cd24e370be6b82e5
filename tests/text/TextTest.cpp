#include "text/Text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// 中 is D6 D0 in GBK, 啊 is B0 A1: both have trail bytes that look like other
// characters when read alone.
TEST(TextFind, NeverStartsOnATrailByte) {
  struct Case {
    const char* haystack;
    const char* needle;
    int from;
    int expected;
  } cases[] = {
      {"\xD6\xD0"
       "A",
       "\xD0"
       "A",
       1, -1},  // trail D0 + 'A' is not a match
      {"\xD0"
       "A\xD6\xD0"
       "A",
       "\xD0"
       "A",
       1, 1},                                  // a lone D0 at the start is a lead
      {"\xB0\xA1\xA1\xA1", "\xA1\xA1", 1, 3},  // the A1 A1 character, not 啊's trail
      {"abcabc", "bc", 1, 2},
      {"abcabc", "bc", 3, 5},
      {"abc", "x", 1, -1},
      {"abc", "", 2, 2},
      {"", "a", 1, -1},
      {"\xD6\xD0\xD6\xD0", "\xD6\xD0", 2, 3},  // starting inside a character moves past it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Find(c.haystack, c.needle, c.from), c.expected) << c.haystack << " / " << c.needle;
  }
  EXPECT_EQ(text::FindLast("a/b/c", "/"), 4);
  EXPECT_EQ(text::FindLast("\xD6/x", "/"), -1);  // D6 2F is one character
  EXPECT_EQ(text::Find("Set-COOKIE", "cookie", 1, true), 5);
}

TEST(TextCase, FoldsAsciiLettersOnly) {
  EXPECT_EQ(text::Lower("HTTPS://\xC4\xE3Host"), "https://\xC4\xE3host");
  EXPECT_EQ(text::Upper("\xD6\xD0"
                        "ab"),
            "\xD6\xD0"
            "AB");
  EXPECT_TRUE(text::EqualsIgnoreCase("User-Agent:", "USER-AGENT:"));
  EXPECT_FALSE(text::EqualsIgnoreCase("\xC4\xE3", "\xE4\xE3"));
  // 81 41 is one GBK character whose trail byte reads as "A": not a letter.
  const std::string gbkA = "\x81\x41";
  EXPECT_EQ(text::Lower(gbkA + "B"), gbkA + "b");
  EXPECT_EQ(text::Upper("\x81\x61"), "\x81\x61");
  EXPECT_FALSE(text::EqualsIgnoreCase("\x81\x41", "\x81\x61"));
  EXPECT_EQ(text::Find("x\x81\x41", "\x81\x61", 1, true), -1);
}

TEST(TextTrim, RemovesAsciiAndFullWidthBlanksOnly) {
  EXPECT_EQ(text::Trim("  abc  "), "abc");
  EXPECT_EQ(text::Trim("\xA1\xA1 abc\xA1\xA1 "), "abc");
  EXPECT_EQ(text::Trim("\tabc\r\n"), "\tabc\r\n");
  EXPECT_EQ(text::Trim("   "), "");
  // 啊 ends in A1: its trail byte and a following A1 are not a full-width blank.
  EXPECT_EQ(text::Trim("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
  EXPECT_EQ(text::Trim("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

TEST(TextSplit, KeepsInnerEmptyItemsAndDropsATrailingSeparator) {
  using V = std::vector<std::string>;
  EXPECT_EQ(text::Split("", "; "), V{});
  EXPECT_EQ(text::Split("a=1; b=2; ", "; "), (V{"a=1", "b=2"}));
  EXPECT_EQ(text::Split("a; ; b", "; "), (V{"a", "", "b"}));
  EXPECT_EQ(text::Split("a;b", "; "), (V{"a;b"}));
  EXPECT_EQ(text::Join(V{"a", "b"}, "\r\n"), "a\r\nb");
}

TEST(TextSlices, ClampInsteadOfFailing) {
  EXPECT_EQ(text::Left("abcdef", 2), "ab");
  EXPECT_EQ(text::Left("ab", 9), "ab");
  EXPECT_EQ(text::Left("ab", -1), "");
  EXPECT_EQ(text::Right("abcdef", 2), "ef");
  EXPECT_EQ(text::Mid("abcdef", 3, 2), "cd");
  EXPECT_EQ(text::Mid("abc", 4, 1), "");
  // The largest counts and positions: added to a position or a length they
  // pass 2^31, so they are clamped, never summed.
  constexpr int LARGEST = std::numeric_limits<int>::max();
  EXPECT_EQ(text::Left("ab", LARGEST), "ab");
  EXPECT_EQ(text::Right("ab", LARGEST), "ab");
  EXPECT_EQ(text::Mid("abcdef", 3, LARGEST), "cdef");
  EXPECT_EQ(text::Mid("abcdef", LARGEST, LARGEST), "");
  EXPECT_EQ(text::Find("abcdef", "f", LARGEST), -1);
  EXPECT_EQ(text::ReplaceAll("a#\xD2\xFD\xBA\xC5"
                             "b",
                             "#\xD2\xFD\xBA\xC5", "\""),
            "a\"b");
  EXPECT_EQ(text::ReplaceAll("xXx", "x", "y", true), "yyy");
}

TEST(TextIntegerValue, ReadsFullWidthDigitsSignsAndBlanks) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"10", 10},
      {"  42abc", 42},
      {"-7", -7},
      {"+8", 8},
      {"\xA3\xB1\xA3\xB0", 10},          // １０
      {"\xA1\xA1\xA3\xAD\xA3\xB3", -3},  // 　－３
      {"\xA3\xAB"
       "5",
       5},  // ＋5
      {"1\xA3\xB2"
       "3",
       123},  // mixed forms
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"12\xD6\xD0"
       "3",
       12},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(text::IntegerValue(c.text), c.value) << c.text;
}

TEST(TextDecimal, HasNoLeadingZerosOrFraction) {
  EXPECT_EQ(text::DecimalText(0), "0");
  EXPECT_EQ(text::DecimalText(288), "288");
  EXPECT_EQ(text::DecimalText(-15), "-15");
}

}  // namespace
