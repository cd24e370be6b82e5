// "全部下载到目录": the download-all queue with the real window, the real
// downloader and the test site.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>

#include "DownloadTestSupport.h"
#include "TaskbarRecorder.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/DownloadPack.h"
#include "download/DownloadCommands.h"
#include "filedl/FileDownloader.h"
#include "http/AskAgain.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "text/CodePage.h"
#include "win/UniqueHandle.h"

using namespace dltest;

namespace {

class Queue : public DownloadWindowTest {};

std::vector<std::string> ArchiveRequests() {
  std::vector<std::string> paths;
  for (const auto& r : testsite::LogOf("/down/")) paths.push_back(r.path);
  return paths;
}

TEST_F(Queue, DownloadsEveryRowInOrderWithItsCaptionAndAGap) {
  FillRows({{"9001", "队列一"}, {"9002", "队列二"}, {"9003", "队列三"}});
  // A row that is already done is downloaded again all the same.
  controls::SetCellText(c.超级列表框1, 1, COLUMN_STATUS, STATUS_COMPLETE);
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }

  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"全部下载1/3", L"全部下载2/3", L"全部下载3/3"}));
  EXPECT_EQ(windowtest::WindowText(c.标签2), L"全部下载3/3");
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Status(row), L"下载完成");
    auto statuses = StatusesOf(row);
    if (row == 1) {
      ASSERT_FALSE(statuses.empty());
      EXPECT_EQ(statuses.front(), L"下载完成");
      statuses.erase(statuses.begin());
    }
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), L"正在下载");
    EXPECT_TRUE(statuses[1].starts_with(L"进度："));
    EXPECT_EQ(statuses.back(), L"下载完成");
  }
  for (int row = 0; row + 1 < 3; ++row) {
    const ULONGLONG done = TickOf(row, L"下载完成", row == 0 ? 0 : 1);
    const ULONGLONG next = TickOf(row + 1, L"正在下载");
    ASSERT_NE(done, 0u);
    EXPECT_GE(next, done + 95) << "the gap between packs";
  }
  const auto log = testsite::LogOf("/down/");
  EXPECT_EQ(ArchiveRequests(),
            (std::vector<std::string>{ArchivePath("9001"), ArchivePath("9002"), ArchivePath("9003")}));
  for (std::size_t i = 0; i + 1 < log.size(); ++i)
    EXPECT_GE(log[i + 1].startMs, log[i].endMs + 100) << "the next pack started too soon";
  for (const wchar_t* name : {L"队列一.rar", L"队列二.rar", L"队列三.rar"})
    EXPECT_TRUE(FileBytes(DownloadDirectory() + name).size() == 65536u) << name;
}

TEST_F(Queue, EmptyListReturnsAtOnceAndWritesNothing) {
  const ULONGLONG start = GetTickCount64();
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  EXPECT_LT(GetTickCount64() - start, 1000u);
  EXPECT_TRUE(Writes().empty());
  EXPECT_FALSE(PathExists(DownloadDirectory()));
  EXPECT_TRUE(testsite::Log().empty());
}

// Packs that do not complete are given up; the window answers meanwhile.
TEST_F(Queue, FailingPacksDoNotHoldTheQueue) {
  testsite::SetFixture(
      u8R"({
      "details": {"9102": "<a href='{archive}/down/9102/unicom.rar' target='_blank'>点击联通下载</a>"},
      "archives": {"9103/telecom": {"bytes": 65536, "mode": "drop", "after": 20000, "ranged": "error"},
                   "9104/telecom": {"bytes": 65536, "mode": "stall", "after": 16384, "stall": 1.5,
                                    "ranged": "error"}}})");
  FillRows({{"9101", "好一"}, {"9102", "没有链接"}, {"9103", "断开"}, {"9104", "停住"}, {"9105", "好二"}});

  std::atomic<bool> queueRuns{true};
  std::atomic<ULONGLONG> slowestAnswer{0};
  std::atomic<int> answers{0};
  windowtest::Helper pinger([&] {
    while (queueRuns) {
      const ULONGLONG start = GetTickCount64();
      DWORD_PTR result = 0;
      if (SendMessageTimeoutW(ui::MainWindowHandle(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) ++answers;
      slowestAnswer = std::max<ULONGLONG>(slowestAnswer, GetTickCount64() - start);
      Sleep(50);
    }
  });
  const ULONGLONG start = GetTickCount64();
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  const ULONGLONG took = GetTickCount64() - start;
  queueRuns = false;
  // The pinger may be waiting for this thread to answer its last message: a
  // join that did not serve it would be timed as a window that never answers.
  ASSERT_TRUE(windowtest::PumpUntil([&] { return pinger.Join(0); }, 10000));

  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"正在下载");
  EXPECT_EQ(Status(2), L"进度：30%");
  EXPECT_EQ(Status(3), L"进度：25%");
  EXPECT_EQ(Status(4), L"下载完成");
  // The two cut short are asked once more for their rest, which is refused.
  EXPECT_EQ(ArchiveRequests(),
            (std::vector<std::string>{ArchivePath("9101"), ArchivePath("9103"), ArchivePath("9103"),
                                      ArchivePath("9104"), ArchivePath("9104"), ArchivePath("9105")}));
  EXPECT_EQ(Captions().back(), L"全部下载5/5");
  EXPECT_TRUE(PathExists(DownloadDirectory() + L"好一.rar"));
  EXPECT_TRUE(PathExists(DownloadDirectory() + L"好二.rar"));
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"断开.rar"));
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"停住.rar"));
  EXPECT_LT(took, 15000u);
  EXPECT_GT(answers.load(), 5);
  EXPECT_LT(slowestAnswer.load(), 1000u) << "the window did not answer while the queue waited";
}

// Transfers cut short resume where they stopped. A pack dropped once halfway
// by a server that keeps ranges completes whole, its row going on from the
// percent it had; one dropped on every request is asked three more times and
// given up with the percent it reached; one whose rest comes back as a page
// leaves the archive already in place. The queue moves on after each.
TEST_F(Queue, CutShortTransfersResumeAndThoseThatCannotAreGivenUp) {
  testsite::SetFixture(u8R"({"archives": {"9901/telecom": {"bytes": 300000}}})");
  const std::string whole = SiteArchive("9901", "telecom");
  ASSERT_EQ(whole.size(), 300000u);
  testsite::ClearLog();
  testsite::SetFixture(
      u8R"({"archives": {
      "9901/telecom": {"bytes": 300000, "mode": "drop", "after": 150000, "ranged": "normal"},
      "9902/telecom": {"bytes": 300000, "mode": "drop", "after": 150000},
      "9903/telecom": {"bytes": 300000, "mode": "drop", "after": 150000, "ranged": "page"},
      "9904/telecom": {"bytes": 300000}}})");
  FillRows({{"9901", "断后续传"}, {"9902", "次次断开"}, {"9903", "续传得到网页"}, {"9904", "之后照常"}});
  const std::string oldArchive = "an archive downloaded the day before";
  CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
  ASSERT_TRUE(testfiles::WriteBytes(DownloadDirectory() + L"续传得到网页.rar", oldArchive));
  {
    QueueWatchdog watchdog(120000);
    DownloadAll();
  }

  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_TRUE(FileBytes(DownloadDirectory() + L"断后续传.rar") == whole);
  int last = -1;
  for (const std::wstring& s : StatusesOf(0)) {
    if (!s.starts_with(L"进度：")) continue;
    const int percent = std::stoi(s.substr(std::wstring(L"进度：").size()));
    EXPECT_GE(percent, last) << "the row never goes back";
    last = percent;
  }
  EXPECT_EQ(Status(1), L"进度：50%");
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"次次断开.rar"));
  EXPECT_EQ(Status(2), L"进度：50%");
  EXPECT_EQ(FileBytes(DownloadDirectory() + L"续传得到网页.rar"), oldArchive);
  EXPECT_EQ(Status(3), L"下载完成");
  EXPECT_EQ(ArchiveRequests(),
            (std::vector<std::string>{ArchivePath("9901"), ArchivePath("9901"), ArchivePath("9902"),
                                      ArchivePath("9902"), ArchivePath("9902"), ArchivePath("9902"),
                                      ArchivePath("9903"), ArchivePath("9903"), ArchivePath("9904")}));
  const auto dropped = testsite::LogOf(ArchivePath("9902"));
  ASSERT_EQ(dropped.size(), 4u);
  for (std::size_t i = 1; i < dropped.size(); ++i) EXPECT_EQ(dropped[i].Header("Range"), "bytes=150000-");
}

// A busy site's "not now" to a detail page or to an archive (408, 429, 500,
// 502, 503, 504) is asked again after a pause: every pack of the run
// completes, whole, in order.
TEST_F(Queue, DetailPagesAndArchivesAnsweredNotNowAreAskedAgain) {
  const int statuses[] = {408, 429, 500, 502, 503, 504};
  std::string refusals;
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<std::string> archives;  // in the order the run asks for them, refused ones twice
  for (int i = 0; i < 6; ++i) {
    const std::string page = std::to_string(9200 + i), archive = std::to_string(9210 + i);
    refusals += (i ? ", " : "") + ("\"/tubiao/" + page + ".htm\": [" + std::to_string(statuses[i]) + "]");
    refusals += ", \"" + ArchivePath(archive) + "\": [" + std::to_string(statuses[i]) + "]";
    rows.push_back({page, "页忙" + page});
    rows.push_back({archive, "包忙" + archive});
  }
  for (int i = 0; i < 6; ++i) {
    archives.push_back(ArchivePath(std::to_string(9200 + i)));
    archives.push_back(ArchivePath(std::to_string(9210 + i)));
    archives.push_back(ArchivePath(std::to_string(9210 + i)));
  }
  const std::string fixture = "{\"refuse\": {" + refusals + "}}";
  testsite::SetFixture(std::u8string(fixture.begin(), fixture.end()));
  FillRows(rows);
  {
    QueueWatchdog watchdog(120000);
    DownloadAll();
  }

  // The log before the archives are fetched apart below.
  testsite::LoggedOf("/down/", archives.size());
  EXPECT_EQ(ArchiveRequests(), archives);
  const auto log = testsite::Log();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(rows[row].first);
    const std::string refused =
        row % 2 == 0 ? "/tubiao/" + rows[row].first + ".htm" : ArchivePath(rows[row].first);
    std::vector<testsite::Request> requests;
    std::copy_if(log.begin(), log.end(), std::back_inserter(requests),
                 [&](const testsite::Request& r) { return r.path == refused; });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_GE(requests[1].startMs - requests[0].endMs, ASK_AGAIN_PAUSES_MS[0] - 100) << "asked again at once";
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(rows[row].first);
    EXPECT_EQ(Status(static_cast<int>(row)), L"下载完成");
    EXPECT_TRUE(FileBytes(DownloadDirectory() + text::GbkToWide(rows[row].second + ".rar")) ==
                SiteArchive(rows[row].first, "telecom"));
  }
}

// Runs once from a thread timer that the queue's wait dispatches.
std::function<void()> g_onTimer;
void CALLBACK RunOnce(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto work = std::move(g_onTimer);
  if (work) work();
}

// A transfer started from a handler while the queue waits holds the
// downloader; the queue's packs refused meanwhile wait for it instead of being
// given up, and every row ends complete. The taskbar button shows the first
// queue's progress from its start to its end, never going back.
TEST_F(Queue, PacksRefusedWhileAnotherTransferRunsWaitForIt) {
  struct Case {
    const char* what;
    const wchar_t* startOn;  // the status of row 0 that starts the other transfer
    bool secondQueue;        // a second queue; else a single download of a row added meanwhile
    std::vector<std::string> archives;
  };
  const Case cases[] = {
      {"a slow single download after the first pack",
       L"下载完成",
       false,
       {ArchivePath("9301"), ArchivePath("9304"), ArchivePath("9302"), ArchivePath("9303")}},
      {"a second queue during the first pack",
       L"进度：25%",
       true,
       {ArchivePath("9301"), ArchivePath("9301"), ArchivePath("9302"), ArchivePath("9303"),
        ArchivePath("9302"), ArchivePath("9303")}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    testsite::SetFixture(
        u8R"({"archives": {
        "9301/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.4},
        "9304/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.5}}})");
    testsite::ClearLog();
    RemoveDownloadDirectory();
    ButtonRecorder button;
    ASSERT_TRUE(button.Ready());
    FillRows({{"9301", "等一"}, {"9302", "等二"}, {"9303", "等三"}});
    OnWrite([&t](const StatusWrite& w) {
      if (w.row != 0 || w.text != t.startOn) return;
      OnWrite(nullptr);
      g_onTimer = [&t] {
        if (t.secondQueue) return DownloadAll();
        HWND list = ui::Controls().超级列表框1;
        const int row = controls::AppendRow(list, "4");
        controls::SetCellText(list, row, COLUMN_PACK_ID, "9304");
        controls::SetCellText(list, row, COLUMN_PACK_NAME, "慢的单个");
        SelectRow(row);
        DownloadSelectedCommand();
      };
      SetTimer(nullptr, 0, 1, RunOnce);
    });
    const std::size_t before = button.Calls().size();  // what an earlier run left shows first
    {
      QueueWatchdog watchdog;
      DownloadAll();
    }
    ASSERT_TRUE(WaitAllTransfersEnded());

    const int rows = controls::RowCount(c.超级列表框1);
    ASSERT_EQ(rows, t.secondQueue ? 3 : 4);
    for (int row = 0; row < rows; ++row) EXPECT_EQ(Status(row), L"下载完成") << row;
    EXPECT_EQ(ArchiveRequests(), t.archives);
    const auto log = testsite::LogOf("/down/");
    for (std::size_t i = 0; i + 1 < log.size(); ++i)
      EXPECT_GE(log[i + 1].startMs + 100, log[i].endMs) << "two transfers at once";
    for (const wchar_t* name : {L"等一.rar", L"等二.rar", L"等三.rar"})
      EXPECT_EQ(FileBytes(DownloadDirectory() + name).size(), 65536u) << name;
    const TaskbarCalls run(button.Calls().begin() + static_cast<std::ptrdiff_t>(before),
                           button.Calls().end());
    EXPECT_EQ(StatesOf(run), (std::vector<int>{TBPF_NORMAL, TBPF_NOPROGRESS}));
    ExpectValuesNeverGoDown(run, 300);
  }
}

// A pack refused because a single download runs waits for that transfer and
// starts when it ends, also when it ends in a failure.
TEST_F(Queue, PackWaitingBehindASingleDownloadThatFailsStartsWhenItEnds) {
  testsite::SetFixture(
      u8R"({"archives": {"9701/telecom": {"bytes": 65536, "mode": "stall", "after": 16384, "stall": 1.5,
                                         "ranged": "error"}}})");
  FillRows({{"9702", "排在后面"}, {"9701", "单个失败"}});
  SelectRow(1);
  DownloadSelectedCommand();
  ASSERT_TRUE(DownloadRunning());
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  ASSERT_TRUE(WaitAllTransfersEnded());

  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"进度：25%");
  // Each transfer of 9701 is asked once more for its rest, which is refused.
  EXPECT_EQ(ArchiveRequests(),
            (std::vector<std::string>{ArchivePath("9701"), ArchivePath("9701"), ArchivePath("9702"),
                                      ArchivePath("9701"), ArchivePath("9701")}));
  EXPECT_EQ(FileBytes(DownloadDirectory() + L"排在后面.rar"), SiteArchive("9702", "telecom"));
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"单个失败.rar"));
}

// A site that answers an archive's link with something else: a notice page,
// the same page declared a file, an empty 200 and a 204. None of them passes
// for the archive: the archive of the same name already in place stays as
// it was, the row gets no new status, and the queue goes on.
TEST_F(Queue, AnswersThatAreNoArchiveLeaveTheOldArchiveAndTheQueueMovesOn) {
  testsite::SetFixture(
      u8R"({"archives": {"9801/telecom": {"mode": "page"}, "9802/telecom": {"mode": "octet-page"},
                         "9803/telecom": {"mode": "empty"}, "9804/telecom": {"mode": "nocontent"},
                         "9806/telecom": {"mode": "text-notice"}, "9807/telecom": {"mode": "json-notice"}}})");
  // The plain-text and JSON notices begin with no markup: only their type
  // tells them from an archive.
  const std::vector<std::pair<std::string, std::string>> packs = {
      {"9801", "通知页"},   {"9802", "伪装的页"}, {"9803", "空的答复"}, {"9804", "无内容"},
      {"9806", "文字通知"}, {"9807", "JSON通知"}, {"9805", "真的归档"}};
  FillRows(packs);
  CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
  const std::string before = "昨天下载的归档";
  for (const auto& [id, name] : packs) {
    const win::KernelHandle file(
        win::OwnFile(CreateFileW((DownloadDirectory() + text::GbkToWide(name) + L".rar").c_str(),
                                 GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), before.data(), static_cast<DWORD>(before.size()), &written, nullptr));
  }
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  ASSERT_TRUE(WaitAllTransfersEnded());

  const int last = static_cast<int>(packs.size()) - 1;
  for (int row = 0; row < last; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(StatusesOf(row), std::vector<std::wstring>{L"正在下载"});
    EXPECT_EQ(FileBytes(DownloadDirectory() + text::GbkToWide(packs[row].second) + L".rar"), before);
  }
  EXPECT_EQ(ArchiveRequests().size(), packs.size()) << "each asked once";
  EXPECT_EQ(Status(last), L"下载完成");
  EXPECT_TRUE(FileBytes(DownloadDirectory() + L"真的归档.rar") == SiteArchive("9805", "telecom"));
}

TEST_F(Queue, PauseDuringTheSecondPackHoldsUntilResumed) {
  FillRows(
      {{"9201", "暂停一"}, {"9202", "暂停二"}, {"9203", "暂停三"}, {"9204", "暂停四"}, {"9205", "暂停五"}});
  OnWrite([this](const StatusWrite& w) {
    if (w.row == 1 && w.text == L"正在下载" && !g_paused) SendMessageW(c.按钮5, BM_CLICK, 0, 0);
    if (w.row == 1 && w.text == L"下载完成") ResumeAfter(1500);
  });
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }

  for (int row = 0; row < 5; ++row) EXPECT_EQ(Status(row), L"下载完成") << row;
  EXPECT_EQ(g_paused, 0);
  EXPECT_EQ(windowtest::WindowText(c.按钮5), L"暂停下载");
  ASSERT_NE(ResumedAt(), 0u);
  const ULONGLONG secondDone = TickOf(1, L"下载完成");
  const ULONGLONG thirdStarts = TickOf(2, L"正在下载");
  ASSERT_NE(secondDone, 0u);
  EXPECT_GE(thirdStarts, ResumedAt()) << "a pack started while paused";
  EXPECT_LT(thirdStarts, ResumedAt() + 2500) << "the queue went on too late after resuming";
  EXPECT_GE(thirdStarts, secondDone + 1400);
  EXPECT_EQ(testsite::LogOf("/down/").size(), 5u);
}

}  // namespace
