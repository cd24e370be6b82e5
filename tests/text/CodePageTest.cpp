// The conversions between the program's GBK texts, the site's UTF-8 and
// UTF-16. They name code page 936 themselves, so they give the same result
// under any system ANSI code page: these tests run under 936 and again under
// 1252.
#include "text/CodePage.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// The ANSI code page this run is meant for: TUVALEN_ANSI_CODE_PAGE, else the
// Chinese one.
UINT ExpectedAnsiCodePage() {
  const char* wanted = std::getenv("TUVALEN_ANSI_CODE_PAGE");
  return wanted ? static_cast<UINT>(std::atoi(wanted)) : 936u;
}

TEST(CodePage, RunsUnderTheAnsiCodePageOfTheRun) { EXPECT_EQ(GetACP(), ExpectedAnsiCodePage()); }

TEST(CodePage, Utf8PageTextBecomesGbk) {
  // "图标下载目录" in UTF-8; the literal on the right is GBK.
  const char utf8[] = "\xE5\x9B\xBE\xE6\xA0\x87\xE4\xB8\x8B\xE8\xBD\xBD\xE7\x9B\xAE\xE5\xBD\x95";
  ByteSet body(utf8, utf8 + sizeof utf8 - 1);
  EXPECT_EQ(text::Utf8PageText(body), "图标下载目录");
  EXPECT_EQ(text::Utf8PageText({}), "");
}

TEST(CodePage, CharactersOutsideGbkBecomeTheDefaultCharacter) {
  // Thai U+0E01 has no GBK form; GBK's default character is "?".
  const char utf8[] =
      "a\xE0\xB8\x81"
      "b";
  EXPECT_EQ(text::Utf8ToGbk(utf8), "a?b");
  EXPECT_EQ(text::WideToGbk(L"\uD55C\uAE00"), "??") << "Hangul";
}

TEST(CodePage, GbkAndUtf16RoundTrip) {
  EXPECT_EQ(text::GbkToWide("中a"), L"\u4E2Da");
  EXPECT_EQ(text::WideToGbk(L"\u4E2Da"), "中a");
  // The compiler's UTF-16 of the texts the program shows, against the GBK it
  // holds them in.
  EXPECT_EQ(text::GbkToWide("图标下载目录"), L"图标下载目录");
  EXPECT_EQ(text::GbkToWide("进度：37%"), L"进度：37%");
  EXPECT_EQ(text::WideToGbk(L"全部下载3/40"), "全部下载3/40");
}

// 5C, the backslash, is also the trail byte of many GBK characters: turned
// into UTF-16 such a character is one character and never a separator.
TEST(CodePage, TrailByte5CNeverBecomesABackslash) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    const char pair[] = {static_cast<char>(lead), '\x5C'};
    const std::wstring wide = text::GbkToWide(std::string_view(pair, 2));
    EXPECT_EQ(wide.size(), 1u) << std::hex << lead;
    EXPECT_EQ(wide.find(L'\\'), std::wstring::npos) << std::hex << lead;
  }
}

}  // namespace
