// A server that takes a request and never answers, with the real window, the
// real downloader and the product's own limits: the one long test of the
// tree (about a minute), kept out of the code page 1252 run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/DownloadPack.h"
#include "support/TestSite.h"
#include "ui/Globals.h"

using namespace dltest;

namespace {

class SilentServer : public DownloadWindowTest {};

// A pack whose detail page never comes and one whose archive request is never
// answered are each given up after at most 30 s; the window answers again
// within 35 s and the queue moves on to the next pack each time. The server
// closes after 45 s, so code that waits for it fails the test without
// hanging it.
TEST_F(SilentServer, WindowAnswersWithin35SecondsAndTheQueueMovesOn) {
  testsite::SetFixture(
      u8R"({"details": {"9500": {"silence": 45}},
                             "archives": {"9501/telecom": {"mode": "silent", "silence": 45}}})");
  FillRows({{"9500", "页不答"}, {"9501", "不答"}, {"9502", "答了"}});

  std::atomic<bool> queueRuns{true};
  std::atomic<ULONGLONG> slowestAnswer{0};
  windowtest::Helper pinger([&] {
    while (queueRuns) {
      const ULONGLONG start = GetTickCount64();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(ui::MainWindowHandle(), WM_NULL, 0, 0, SMTO_NORMAL, 40000, &result);
      slowestAnswer = std::max<ULONGLONG>(slowestAnswer, GetTickCount64() - start);
      Sleep(100);
    }
  });
  {
    QueueWatchdog watchdog(150000);
    DownloadAll();
  }
  queueRuns = false;
  ASSERT_TRUE(windowtest::PumpUntil([&] { return pinger.Join(0); }, 45000));

  EXPECT_LT(slowestAnswer.load(), 35000u) << "the window did not answer";
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const ULONGLONG asked = TickOf(row, L"正在下载"), next = TickOf(row + 1, L"正在下载");
    ASSERT_NE(asked, 0u);
    ASSERT_NE(next, 0u);
    EXPECT_LT(next - asked, 35000u) << "the queue stayed on the silent pack";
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
  EXPECT_EQ(testsite::LogOf("/tubiao/9500.htm").size(), 1u);
  EXPECT_TRUE(testsite::LogOf(ArchivePath("9500")).empty());
  EXPECT_EQ(testsite::LogOf(ArchivePath("9501")).size(), 1u) << "a request with no answer is not sent again";
}

}  // namespace
