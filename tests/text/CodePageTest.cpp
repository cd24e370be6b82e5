#include "text/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(CodePage, RunsUnderTheChineseAnsiCodePage) { EXPECT_EQ(GetACP(), 936u); }

TEST(CodePage, Utf8PageTextBecomesGbk) {
  // "图标下载目录" in UTF-8; the literal on the right is GBK.
  const char utf8[] = "\xE5\x9B\xBE\xE6\xA0\x87\xE4\xB8\x8B\xE8\xBD\xBD\xE7\x9B\xAE\xE5\xBD\x95";
  ByteSet body(utf8, utf8 + sizeof utf8 - 1);
  EXPECT_EQ(text::Utf8PageText(body), "图标下载目录");
  EXPECT_EQ(text::Utf8PageText({}), "");
}

TEST(CodePage, CharactersOutsideGbkBecomeTheDefaultCharacter) {
  // Thai U+0E01 has no GBK form; the system's default replacement is "?".
  const char utf8[] =
      "a\xE0\xB8\x81"
      "b";
  EXPECT_EQ(text::Utf8ToAnsi(utf8), "a?b");
}

TEST(CodePage, AnsiAndUtf16RoundTrip) {
  EXPECT_EQ(text::AnsiToWide("中a"), L"\u4E2Da");
  EXPECT_EQ(text::WideToAnsi(L"\u4E2Da"), "中a");
}

}  // namespace
