// The download commands while a download is being started, and a mirror
// that keeps every request it gets, with the real window, the real
// downloader and the product's own limits (the answer limit of 30 s): the
// long tests of the tree, in a program of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "download/DownloadAll.h"
#include "download/DownloadPack.h"
#include "download/DownloadWaits.h"
#include "download/DownloadCommands.h"
#include "http/AskAgain.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"

using namespace dltest;

namespace {

class CommandsDuringStarts : public DownloadWindowTest {};

void PostDownloadAllClick() {
  PostMessageW(ui::MainWindowHandle(), WM_COMMAND, MAKEWPARAM(ID_按钮3, BN_CLICKED),
               reinterpret_cast<LPARAM>(ui::Controls().按钮3));
}

// "全部下载到目录" clicked while "下载单个" waits for its pack's archive
// (a server that takes the request and stays silent for the first one) or
// for its detail page (held back): the run starts once the single
// download's start has returned, and then downloads every pack, the single
// one's too. The single's own row completes first: its archive is asked
// again after the answer's limit, and answered then.
TEST_F(CommandsDuringStarts, DownloadAllClickedDuringASingleDownloadsStartRunsOnceItReturns) {
  struct Case {
    const char* name;
    const char8_t* fixture;
    bool (*waiting)();           // whether the single download waits
    std::size_t singleRequests;  // for the single pack's archive, the run's included
  };
  const Case cases[] = {
      {"silent archive", u8R"({"archives": {"9601/telecom": {"mode": "silent", "silence": 45}}})",
       [] { return !testsite::LogOf(ArchivePath("9601")).empty(); }, 3},
      {"held detail page", u8R"({"details": {"9601": {"hold": true}}})",
       [] { return testsite::HeldRequests() >= 1; }, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testsite::SetFixture(k.fixture);
    testsite::ClearLog();
    FillRows({{"9602", "其一"}, {"9603", "其二"}, {"9601", "单个"}});
    windowtest::Helper clicker([&] {
      if (!testsupport::WaitUntil(k.waiting, 20000)) return;
      Sleep(1500);
      PostDownloadAllClick();
      Sleep(1000);
      // From now on every request is answered: the run's own request for
      // the single pack's archive included.
      testsite::SetFixture(u8"{}");
      testsite::ReleaseHeldPages();
    });
    ULONGLONG startReturned = 0;
    {
      QueueWatchdog watchdog(120000);
      SelectRow(2);
      DownloadSelectedCommand();
      startReturned = GetTickCount64();
      ASSERT_TRUE(windowtest::PumpUntil(
          [&] { return clicker.Join(0) && Status(0) == L"下载完成" && Status(1) == L"下载完成"; }, 60000));
      ASSERT_TRUE(windowtest::PumpUntil([] { return Status(2) == L"下载完成"; }, 20000));
    }
    ASSERT_TRUE(WaitAllTransfersEnded());

    EXPECT_GE(TickOf(0, L"正在下载"), startReturned) << "the run started inside the single download's wait";
    const auto single = StatusesOf(2);
    ASSERT_GE(single.size(), 2u);
    EXPECT_EQ(single.front(), L"正在下载");
    EXPECT_NE(single[1], L"正在下载") << "the single download's own row";
    for (const char* id : {"9602", "9603"}) EXPECT_EQ(testsite::LogOf(ArchivePath(id)).size(), 1u) << id;
    EXPECT_EQ(testsite::LogOf(ArchivePath("9601")).size(), k.singleRequests);
    EXPECT_TRUE(FileBytes(DownloadDirectory() + L"其一.rar") == SiteArchive("9602", "telecom"));
    EXPECT_TRUE(FileBytes(DownloadDirectory() + L"其二.rar") == SiteArchive("9603", "telecom"));
    EXPECT_TRUE(FileBytes(DownloadDirectory() + L"单个.rar") == SiteArchive("9601", "telecom"));
    EXPECT_EQ(download::WaitingCommands(), 0);
    RemoveDownloadDirectory();
  }
}

class StuckMirror : public DownloadWindowTest {};

// A detail page whose telecom link leads to a server that keeps every request
// it gets and never answers, and whose unicom link to the usual one.
std::u8string DetailWithStuckTelecom(const std::u8string& id) {
  return u8"\"" + id + u8"\": \"<html><body><a href='{silent}/down/" + id +
         u8"/telecom.rar' target='_blank'>点击电信下载</a>\\n<a href='{archive}/down/" + id +
         u8"/unicom.rar' target='_blank'>点击联通下载</a></body></html>\"";
}

// Two packs whose telecom archives both come from that server, run in full
// (the server keeps its connections far longer than the run): every pack
// asks for its detail page once and for its archive four times (no answer
// may be a busy server's "not now"), each request left at the answer limit,
// and the run ends within about eight of them. A collection started
// meanwhile fetches its page; after the run, "下载单个" on the unicom line
// downloads its pack whole at once.
TEST_F(StuckMirror, CostsOnlyItsOwnPacksAndTheOtherLineDownloadsAtOnce) {
#ifndef _WIN64
  // Four minutes of answer limits, in the code both builds share: run once,
  // by the 64-bit build, whose tests need no 32-bit support.
  GTEST_SKIP() << "run by the 64-bit build";
#endif
  const std::vector<std::u8string> ids = {u8"9701", u8"9702"};
  std::u8string details;
  for (const auto& id : ids) details += (details.empty() ? u8"" : u8", ") + DetailWithStuckTelecom(id);
  testsite::SetFixture(u8R"({"silence": 400, "details": {)" + details + u8"}}");
  FillRows({{"9701", "卡一"}, {"9702", "卡二"}});
  controls::SetText(c.组合框1, "1");
  controls::SetText(c.组合框2, "2");
  windowtest::Helper collector([&] {
    if (!testsupport::WaitUntil([] { return testsite::LogOf("/tubiao/9702.htm").size() == 1; }, 200000))
      return;
    PostMessageW(ui::MainWindowHandle(), WM_COMMAND, MAKEWPARAM(ID_按钮1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(ui::Controls().按钮1));
  });
  const ULONGLONG started = GetTickCount64();
  {
    QueueWatchdog watchdog(300000);
    DownloadAll();
  }
  const ULONGLONG took = GetTickCount64() - started;
  ASSERT_TRUE(windowtest::PumpUntil([&] { return collector.Join(0); }, 10000));

  const ULONGLONG pauses = ASK_AGAIN_PAUSES_MS[0] + ASK_AGAIN_PAUSES_MS[1] + ASK_AGAIN_PAUSES_MS[2];
  EXPECT_LT(took, 2 * (4 * 30000u + pauses) + 20000u) << "the run took " << took << " ms";
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const std::string id(ids[row].begin(), ids[row].end());
    SCOPED_TRACE(id);
    EXPECT_EQ(testsite::LogOf("/tubiao/" + id + ".htm").size(), 1u) << "its detail page was not asked for";
    EXPECT_EQ(testsite::LogOf(ArchivePath(id)).size(), 4u);
    EXPECT_EQ(Status(static_cast<int>(row)), L"正在下载");
  }
  for (const auto& r : testsite::LogOf("/down/97")) EXPECT_EQ(r.scheme, "silent") << r.path;
  ASSERT_TRUE(windowtest::PumpUntil(
      [] {
        for (const auto& caption : Captions())
          if (caption.starts_with(L"采集到")) return true;
        return false;
      },
      20000))
      << "the collection did not end";
  EXPECT_EQ(testsite::LogOf("/tubiao/index").size(), 1u);

  SendMessageW(c.单选框联通, BM_CLICK, 0, 0);
  SelectRow(0);
  const ULONGLONG asked = GetTickCount64();
  DownloadSelectedCommand();
  ASSERT_TRUE(windowtest::PumpUntil([] { return Status(0) == L"下载完成"; }, 10000));
  EXPECT_LT(GetTickCount64() - asked, 10000u);
  EXPECT_TRUE(FileBytes(DownloadDirectory() + L"卡一.rar") == SiteArchive("9701", "unicom"));
}

// A kept command that throws ends the handler that ran it, and the commands
// kept behind it still run, from the next dispatch.
TEST_F(CommandsDuringStarts, AKeptCommandThatThrowsLeavesTheOthersToRun) {
  int ran = 0;
  {
    const download::DownloadStarting starting;
    download::RunOrKeep({[] { throw std::runtime_error("the command failed"); }, false});
    download::RunOrKeep({[&ran] { ++ran; }, false});
    download::RunOrKeep({[&ran] { ++ran; }, false});
    EXPECT_EQ(download::WaitingCommands(), 3);
  }
  EXPECT_TRUE(windowtest::PumpUntil([&ran] { return ran == 2; }, 5000));
  EXPECT_EQ(download::WaitingCommands(), 0);
}

}  // namespace
