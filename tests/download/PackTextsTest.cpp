// The texts of a pack download: the file name check, the link cut, the status
// and caption texts.
#include <gtest/gtest.h>

#include "download/PackTexts.h"

namespace {

using download::IsSafeFileName;

TEST(PackTexts, LinkLosesExactlyTheTailBytes) {
  const std::string tail = "' target='_blank'>点击";  // 18 + 4 GBK bytes
  ASSERT_EQ(tail.size(), 22u);
  EXPECT_EQ(download::LinkFromCapture("http://h/down/1/telecom.rar" + tail), "http://h/down/1/telecom.rar");
  EXPECT_EQ(download::LinkFromCapture("x" + tail), "x");
  EXPECT_EQ(download::LinkFromCapture(tail), "");
  EXPECT_EQ(download::LinkFromCapture(tail.substr(1)), "");
  EXPECT_EQ(download::LinkFromCapture(""), "");
  // Bytes, not characters: a GBK character at the cut is split.
  EXPECT_EQ(download::LinkFromCapture("图" + std::string(21, 'a')), "\xCD");
}

TEST(PackTexts, NamesThatLeaveTheDirectoryOrNameADeviceAreUnsafe) {
  const char* unsafe[] = {"../evil.rar", "..\\evil.rar", "a/b.rar", "a\\b.rar", "\\evil.rar", "/evil.rar",
                          "C:evil.rar", "C:\\evil.rar", "name:stream.rar", "..", ".", "...", ". .", "CON",
                          "con.rar", "CON .rar", "Nul.rar", "PRN.rar", "aux.tar.rar", "COM1.rar", "com9",
                          "LPT1.rar", "lpt0.rar", "CONIN$.rar", "CONOUT$.rar", "a|b.rar", "a?b.rar",
                          "a*b.rar", "a<b.rar", "a>b.rar", "a\"b.rar", "tab\tname.rar", "\x7F.rar", "",
                          // A lead byte without a valid trail byte leaves the next byte alone.
                          "\x81/evil.rar",
                          "\x81"
                          "0\\evil.rar",
                          "\xFE:.rar"};
  for (const char* name : unsafe) EXPECT_FALSE(IsSafeFileName(name)) << name;
}

TEST(PackTexts, UnusualButHarmlessNamesAreSafe) {
  const char* safe[] = {"风景图标1之1.rar", "a..b.rar", "..rar", "...rar", ".rar", " lead space.rar",
                        "CONSOLE.rar", "COM10.rar", "LPT.rar", "nul-ish.rar", "my con.rar",
                        "100% (v2) [big] {x} #1 & more!.rar", "a'b.rar",
                        // GBK characters whose trail byte is 5C ("\") or 7C ("|").
                        "\x81\x5C.rar", "\xD5\x7C\xB1\x5C.rar", "\x81\x5C\x81\x5C"};
  for (const char* name : safe) EXPECT_TRUE(IsSafeFileName(name)) << name;
}

TEST(PackTexts, StatusAndCaptionTexts) {
  EXPECT_EQ(download::ProgressText(37), "进度：37%");
  EXPECT_EQ(download::ProgressText(0), "进度：0%");
  EXPECT_EQ(download::ProgressText(100), "进度：100%");
  EXPECT_EQ(download::QueueCaption(3, 40), "全部下载3/40");
}

TEST(PackTexts, OnlyACompletedTransferCountsAsCompletion) {
  EXPECT_TRUE(download::IsCompletionReport(5000, 5000, 100));
  EXPECT_TRUE(download::IsCompletionReport(0, 0, 100));      // an empty archive, put in place
  EXPECT_FALSE(download::IsCompletionReport(0, 5000, 100));  // failed after every byte arrived
  EXPECT_FALSE(download::IsCompletionReport(5000, 2500, 50));
  EXPECT_FALSE(download::IsCompletionReport(0, 0, 0));
}

}  // namespace
