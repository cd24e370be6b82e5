// A server that takes a request and never answers, with the real window, the
// real downloader and the product's own limits: the one long test of the
// tree (about four minutes), kept out of the code page 1252 run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/DownloadPack.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "ui/Globals.h"

using namespace dltest;

namespace {

class SilentServer : public DownloadWindowTest {};

// A caption read from another thread, as long as the window answers within
// `limitMs`; empty otherwise.
std::wstring CaptionWithin(HWND control, UINT limitMs) {
  wchar_t text[64] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, limitMs,
                           &copied))
    return {};
  return std::wstring(text, std::min<DWORD_PTR>(copied, 63));
}

// While a pack's detail page never comes, and while the next pack's archive
// request is never answered, the window answers every look within 1 s and
// "暂停下载" changes its caption at once (pressed and pressed again). Each
// silent request is left after 30 s and asked again after a pause, three
// more times (no answer may be a busy server's "not now"); then the pack is
// given up and the queue moves on. The server closes after 45 s, so code
// that waits for it fails the test without hanging it.
TEST_F(SilentServer, WindowAnswersAtOnceAndTheQueueMovesOn) {
  testsite::SetFixture(
      u8R"({"details": {"9500": {"silence": 45}},
                             "archives": {"9501/telecom": {"mode": "silent", "silence": 45}}})");
  FillRows({{"9500", "页不答"}, {"9501", "不答"}, {"9502", "答了"}});
  HWND pause = c.按钮5;

  std::atomic<bool> queueRuns{true};
  std::atomic<ULONGLONG> slowestAnswer{0};
  std::atomic<int> unanswered{0};
  windowtest::Helper pinger([&] {
    while (queueRuns) {
      const ULONGLONG start = GetTickCount64();
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutW(ui::MainWindowHandle(), WM_NULL, 0, 0, SMTO_NORMAL, 40000, &result))
        ++unanswered;
      slowestAnswer = std::max<ULONGLONG>(slowestAnswer, GetTickCount64() - start);
      Sleep(100);
    }
  });
  // In the middle of each silent wait: the pause button pressed twice, and
  // its caption read back each time (at most 1 s for each press and read).
  std::vector<std::wstring> captions;
  windowtest::Helper presser([&] {
    for (const std::string& silent : {std::string("/tubiao/9500.htm"), ArchivePath("9501")}) {
      if (!testsupport::WaitUntil([&] { return !testsite::LogOf(silent).empty(); }, 200000)) return;
      Sleep(2000);
      for (int press = 0; press < 2; ++press) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(pause, BM_CLICK, 0, 0, SMTO_NORMAL, 1000, &result);
        captions.push_back(CaptionWithin(pause, 1000));
      }
    }
  });
  {
    QueueWatchdog watchdog(330000);
    DownloadAll();
  }
  queueRuns = false;
  ASSERT_TRUE(windowtest::PumpUntil([&] { return pinger.Join(0) && presser.Join(0); }, 45000));

  EXPECT_LT(slowestAnswer.load(), 1000u) << "the window did not answer at once";
  EXPECT_EQ(unanswered.load(), 0);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"继续下载", L"暂停下载", L"继续下载", L"暂停下载"}));
  EXPECT_EQ(g_paused, 0);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const ULONGLONG asked = TickOf(row, L"正在下载"), next = TickOf(row + 1, L"正在下载");
    ASSERT_NE(asked, 0u);
    ASSERT_NE(next, 0u);
    EXPECT_LT(next - asked, 4 * 30000u + 7000u + 8000u) << "the queue stayed on the silent pack";
    EXPECT_EQ(Status(row), L"正在下载");
  }
  EXPECT_EQ(Status(2), L"下载完成");
  auto entries = EntriesOf(DownloadDirectory());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"不答.rar.tmp", L"答了.rar", L"页不答.rar.tmp"}))
      << "the empty files of the packs that did not start, and the archive";
  EXPECT_EQ(FileBytes(DownloadDirectory() + L"页不答.rar.tmp"), "");
  EXPECT_EQ(FileBytes(DownloadDirectory() + L"不答.rar.tmp"), "");
  EXPECT_TRUE(FileBytes(DownloadDirectory() + L"答了.rar") == SiteArchive("9502", "telecom"));
  EXPECT_EQ(testsite::LogOf("/tubiao/9500.htm").size(), 4u);
  EXPECT_TRUE(testsite::LogOf(ArchivePath("9500")).empty());
  EXPECT_EQ(testsite::LogOf(ArchivePath("9501")).size(), 4u) << "asked three more times, then given up";
}

}  // namespace
