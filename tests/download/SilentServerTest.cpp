// A server that takes the archive request and never answers, with the real
// window, the real downloader and the product's own limits: the one long
// test of the tree (about 30 s), kept out of the code page 1252 run.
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

// The pack behind the silent server is given up after at most 30 s; the
// window answers again within 35 s of the click and the queue moves on to the
// next pack. The server closes after 45 s, so code that waits for it fails
// the test without hanging it.
TEST_F(SilentServer, WindowAnswersWithin35SecondsAndTheQueueMovesOn) {
  testsite::SetFixture(u8R"({"archives": {"9501/telecom": {"mode": "silent", "silence": 45}}})");
  FillRows({{"9501", "不答"}, {"9502", "答了"}});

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
  const ULONGLONG click = GetTickCount64();
  {
    QueueWatchdog watchdog(120000);
    DownloadAll();
  }
  queueRuns = false;
  ASSERT_TRUE(windowtest::PumpUntil([&] { return pinger.Join(0); }, 45000));

  EXPECT_LT(slowestAnswer.load(), 35000u) << "the window did not answer";
  const ULONGLONG nextPack = TickOf(1, L"正在下载");
  ASSERT_NE(nextPack, 0u);
  EXPECT_LT(nextPack - click, 35000u) << "the queue stayed on the silent pack";
  EXPECT_EQ(Status(0), L"正在下载");
  EXPECT_EQ(Status(1), L"下载完成");
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"不答.rar"));
  EXPECT_TRUE(FileBytes(DownloadDirectory() + L"答了.rar") == SiteArchive("9502", "telecom"));
  EXPECT_EQ(testsite::LogOf(ArchivePath("9501")).size(), 1u) << "a request with no answer is not sent again";
}

}  // namespace
