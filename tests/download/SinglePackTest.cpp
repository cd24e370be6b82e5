// "下载单个": one pack from the popup menu, with the real window, the real
// downloader and the test site.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "download/DownloadPack.h"
#include "download/DownloadWaits.h"
#include "download/DownloadCommands.h"
#include "filedl/FileDownloader.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "win/DirectoryExists.h"

using namespace dltest;

namespace {

class SinglePack : public DownloadWindowTest {};

// Chooses "下载单个" for `row` and pumps until the row reads "下载完成".
bool DownloadRow(int row, DWORD timeoutMs = 10000) {
  SelectRow(row);
  DownloadSelectedCommand();
  return windowtest::PumpUntil([row] { return Status(row) == L"下载完成"; }, timeoutMs);
}

// Row statuses of a completed download: "正在下载", "进度：N%" with N rising
// below 100, "进度：100%", "下载完成".
void ExpectCompletedSequence(const std::vector<std::wstring>& statuses) {
  ASSERT_GE(statuses.size(), 4u);
  EXPECT_EQ(statuses.front(), L"正在下载");
  EXPECT_EQ(statuses[statuses.size() - 2], L"进度：100%");
  EXPECT_EQ(statuses.back(), L"下载完成");
  int last = -1;
  for (std::size_t i = 1; i + 2 < statuses.size(); ++i) {
    const std::wstring& s = statuses[i];
    ASSERT_TRUE(s.starts_with(L"进度：") && s.ends_with(L"%")) << s;
    const int percent = std::stoi(s.substr(std::wstring(L"进度：").size()));
    EXPECT_GT(percent, last) << s;
    EXPECT_LT(percent, 100) << s;
    last = percent;
  }
}

TEST_F(SinglePack, FirstDownloadMakesTheDirectoryAndFollowsTheChosenLine) {
  FillRows({{"7001", "风景图标7之1"}, {"7002", "风景图标7之2"}});
  const std::wstring directory = DownloadDirectory();
  ASSERT_EQ(directory, RunDirectory() + L"\\图标下载目录\\");
  ASSERT_FALSE(PathExists(directory));
  EXPECT_FALSE(DirectoryExists(directory));

  ASSERT_TRUE(DownloadRow(0));
  EXPECT_TRUE(DirectoryExists(directory));
  EXPECT_EQ(windowtest::WindowText(c.标签2), L"开始下载");
  EXPECT_EQ(Captions(), std::vector<std::wstring>{L"开始下载"});
  ExpectCompletedSequence(StatusesOf(0));
  EXPECT_TRUE(StatusesOf(1).empty());
  EXPECT_EQ(EntriesOf(directory), std::vector<std::wstring>{L"风景图标7之1.rar"});

  // The unicom line for the next download, then back to telecom.
  SendMessageW(c.单选框联通, BM_CLICK, 0, 0);
  ASSERT_TRUE(DownloadRow(1));
  SendMessageW(c.单选框电信, BM_CLICK, 0, 0);
  ASSERT_TRUE(DownloadRow(0));
  ASSERT_TRUE(WaitAllTransfersEnded());

  std::vector<std::string> archives;
  for (const auto& r : testsite::LogOf("/down/")) archives.push_back(r.path);
  EXPECT_EQ(archives, (std::vector<std::string>{ArchivePath("7001"), ArchivePath("7002", "unicom"),
                                                ArchivePath("7001")}));
  std::vector<std::string> details;
  for (const auto& r : testsite::LogOf("/tubiao/")) details.push_back(r.path + " " + r.scheme);
  EXPECT_EQ(details, (std::vector<std::string>{"/tubiao/7001.htm https", "/tubiao/7002.htm https",
                                               "/tubiao/7001.htm https"}));

  const std::string telecom = SiteArchive("7001", "telecom");
  const std::string unicom = SiteArchive("7002", "unicom");
  ASSERT_EQ(telecom.size(), 65536u);
  ASSERT_NE(unicom, SiteArchive("7002", "telecom"));
  EXPECT_TRUE(FileBytes(directory + L"风景图标7之1.rar") == telecom);
  EXPECT_TRUE(FileBytes(directory + L"风景图标7之2.rar") == unicom);
  EXPECT_FALSE(PathExists(directory + L"风景图标7之1.rar.tmp"));
}

// A row shows the percent of each whole chunk and nothing else: the body's
// first bytes, read with the answer, make no report of their own. After a
// completed download a pack of one chunk or less shows no percent but the
// completion's, and one of four chunks 25, 50 and 75 before it.
TEST_F(SinglePack, RowsShowTheWholeChunksPercentsOnly) {
  testsite::SetFixture(u8R"({"archives": {"7102/telecom": {"bytes": 10000}}})");
  FillRows({{"7101", "先下完"}, {"7102", "一块以内"}, {"7103", "四块"}});
  ASSERT_TRUE(DownloadRow(0));
  ASSERT_TRUE(DownloadRow(1));
  ASSERT_TRUE(DownloadRow(2));
  EXPECT_EQ(StatusesOf(1), (std::vector<std::wstring>{L"正在下载", L"进度：100%", L"下载完成"}));
  EXPECT_EQ(StatusesOf(2), (std::vector<std::wstring>{L"正在下载", L"进度：25%", L"进度：50%", L"进度：75%",
                                                      L"进度：100%", L"下载完成"}));
}

// Packs that never start: no archive is written anywhere and the row keeps
// "正在下载".
TEST_F(SinglePack, PacksThatCannotStartKeepTheirRowAndWriteNoArchive) {
  testsite::SetFixture(
      u8R"({"details": {
      "8001": "<a href='' target='_blank'>点击电信下载</a>",
      "8002": "<a href='{archive}/down/8002/unicom.rar' target='_blank'>点击联通下载</a>"}})");
  struct Case {
    const char* what;
    std::string id, name;
    bool nameRefused;  // refused before the detail page is fetched
    bool fileInTheWay = false;
  };
  const Case cases[] = {
      {"a captured link of exactly 22 bytes", "8001", "短链接", false},
      {"no link of the chosen line", "8002", "只有联通", false},
      {"a file named like the download directory", "8003", "挡路", false, true},
      {"a character no file name may hold", "8004", "竖线|名字", true},
      {"a parent-directory name", "8005", "..\\逃逸", true},
      {"a parent-directory name with slashes", "8006", "../逃逸", true},
      {"a drive prefix", "8007", "C:\\逃逸", true},
      {"a device name", "8008", "NUL", true},
      {"a device name with an extension", "8009", "com1.tar", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveDownloadDirectory();
    const std::wstring inTheWay = DownloadFolder();
    if (c.fileInTheWay) {
      HANDLE file = CreateFileW(inTheWay.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    testsite::ClearLog();
    FillRows({{"7000", "别的"}, {c.id, c.name}});
    if (!c.fileInTheWay) CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
    const std::vector<std::wstring> runBefore = EntriesOf(RunDirectory() + L"\\");
    SelectRow(1);
    DownloadSelectedCommand();
    EXPECT_FALSE(DownloadRunning());
    windowtest::PumpUntil([] { return false; }, 300);  // any late report would land now

    EXPECT_EQ(Status(1), L"正在下载");
    EXPECT_EQ(StatusesOf(1), std::vector<std::wstring>{L"正在下载"});
    EXPECT_EQ(g_currentRow, 1);
    EXPECT_TRUE(testsite::LogOf("/down/").empty());
    EXPECT_EQ(testsite::LogOf("/tubiao/").size(), c.nameRefused ? 0u : 1u) << "the detail page fetches";
    EXPECT_EQ(EntriesOf(RunDirectory() + L"\\"), runBefore) << "something was written beside the program";
    for (const std::wstring& escaped : {RunDirectory() + L"\\逃逸.rar", RunDirectory() + L"\\..\\逃逸.rar",
                                        std::wstring(L"C:\\逃逸.rar")}) {
      EXPECT_FALSE(PathExists(escaped)) << escaped;
      EXPECT_FALSE(PathExists(escaped + L".tmp")) << escaped;
      DeleteFileW(escaped.c_str());  // so that one fault does not spill into later runs
      DeleteFileW((escaped + L".tmp").c_str());
    }
    for (const auto& name : EntriesOf(DownloadDirectory()))
      EXPECT_TRUE(name.ends_with(L".tmp")) << name << ": only the empty file of a link that was not there";
    if (c.fileInTheWay) {
      EXPECT_FALSE(DirectoryExists(DownloadDirectory()));
      EXPECT_EQ(FileBytes(inTheWay), "");
    }
  }
  RemoveDownloadDirectory();
}

// A pack requested while another transfer runs is refused; the running
// transfer's reports stay in its own row.
TEST_F(SinglePack, RefusedRequestNeverShowsAnotherPacksProgress) {
  testsite::SetFixture(
      u8R"({"archives": {"8101/telecom": {"bytes": 100000, "mode": "stall", "after": 40000, "stall": 1.5,
                                         "ranged": "error"}}})");
  FillRows({{"8101", "停住的包"}, {"8102", "被拒的包"}});
  SelectRow(0);
  DownloadSelectedCommand();
  ASSERT_TRUE(DownloadRunning());
  ASSERT_TRUE(windowtest::PumpUntil([] { return Status(0).starts_with(L"进度："); }));

  SelectRow(1);
  DownloadSelectedCommand();
  EXPECT_EQ(g_currentRow, 1);
  ASSERT_TRUE(WaitAllTransfersEnded());

  EXPECT_EQ(StatusesOf(1), std::vector<std::wstring>{L"正在下载"});
  EXPECT_EQ(Status(0), L"进度：40%") << "the failure report of the stalled pack goes to its own row";
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"停住的包.rar"));
  EXPECT_FALSE(PathExists(DownloadDirectory() + L"被拒的包.rar"));
  EXPECT_EQ(testsite::LoggedOf("/down/", 2).size(), 2u) << "the stalled pack's, and its rest asked for once";
}

// A row's status read from another thread, as long as the window answers
// within a second; empty otherwise.
std::wstring StatusFromAnotherThread(int row) {
  wchar_t text[64] = {};
  LVITEMW item{};
  item.iSubItem = COLUMN_STATUS;
  item.pszText = text;
  item.cchTextMax = 64;
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(ui::Controls().超级列表框1, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item),
                           SMTO_NORMAL, 1000, &copied))
    return {};
  return text;
}

bool SelectFromAnotherThread(int row) {
  LVITEMW none{}, chosen{};
  none.stateMask = chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
  DWORD_PTR result = 0;
  HWND list = ui::Controls().超级列表框1;
  return SendMessageTimeoutW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none),
                             SMTO_NORMAL, 1000, &result) &&
         SendMessageTimeoutW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&chosen), SMTO_NORMAL,
                             1000, &result);
}

// "下载单个" on row B while row A's download is being started (its detail
// page held back) does not run inside A's wait: it waits, and runs once A's
// start has returned. Where A's transfer then runs, B is refused and keeps
// "正在下载" (one transfer at a time); where A failed to start, B downloads.
TEST_F(SinglePack, ARowChosenDuringAnothersStartRunsOnceThatStartReturns) {
  struct Case {
    const char* name;
    const char8_t* archiveOfA;
    bool aCompletes;
  };
  // A's archive takes a second and a half (its transfer still runs when B's
  // command comes), or is refused.
  const Case cases[] = {
      {"A transfers", u8R"({"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.5})", true},
      {"A fails", u8R"({"mode": "error"})", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    testsite::SetFixture(
        std::u8string(u8R"({"details": {"8301": {"hold": true}}, "archives": {"8301/telecom": )") +
        k.archiveOfA + u8"}}");
    testsite::ClearLog();
    FillRows({{"8301", "先选的包"}, {"8302", "后选的包"}});
    std::atomic<bool> bWaited{false};
    windowtest::Helper chooser([&] {
      if (testsupport::WaitUntil([] { return testsite::HeldRequests() >= 1; }, 20000) &&
          SelectFromAnotherThread(1)) {
        PostMessageW(ui::MainWindowHandle(), WM_COMMAND, MAKEWPARAM(ID_下载单个, 0), 0);
        // A while for the command to run, were it to run inside A's wait.
        Sleep(1000);
        bWaited = StatusFromAnotherThread(1) != L"正在下载" && testsite::LogOf("/tubiao/8302.htm").empty();
      }
      testsite::ReleaseHeldPages();
    });
    SelectRow(0);
    DownloadSelectedCommand();
    ASSERT_TRUE(windowtest::PumpUntil([&] { return chooser.Join(0); }, 45000));
    ASSERT_TRUE(windowtest::PumpUntil([] { return download::WaitingCommands() == 0; }, 5000));
    ASSERT_TRUE(WaitAllTransfersEnded());

    EXPECT_TRUE(bWaited.load()) << "row B's command ran inside A's wait";
    if (k.aCompletes) {
      ExpectCompletedSequence(StatusesOf(0));
      EXPECT_TRUE(FileBytes(DownloadDirectory() + L"先选的包.rar") == SiteArchive("8301", "telecom"));
      EXPECT_EQ(StatusesOf(1), std::vector<std::wstring>{L"正在下载"});
      EXPECT_TRUE(testsite::LogOf("/tubiao/8302.htm").empty());
      EXPECT_FALSE(PathExists(DownloadDirectory() + L"后选的包.rar"));
    } else {
      EXPECT_EQ(StatusesOf(0), std::vector<std::wstring>{L"正在下载"});
      ExpectCompletedSequence(StatusesOf(1));
      EXPECT_TRUE(FileBytes(DownloadDirectory() + L"后选的包.rar") == SiteArchive("8302", "telecom"));
    }
    RemoveDownloadDirectory();
  }
}

// All announced bytes arrived but the archive could not be put in place: the
// failure report says 100 percent, and the row must not read "下载完成".
TEST_F(SinglePack, FailureReportOfAllBytesIsNoCompletion) {
  FillRows({{"8201", "放不下"}});
  CreateDirectoryW(DownloadDirectory().c_str(), nullptr);
  // A folder where the archive should go: putting it in place fails.
  ASSERT_TRUE(CreateDirectoryW((DownloadDirectory() + L"放不下.rar").c_str(), nullptr));
  SelectRow(0);
  DownloadSelectedCommand();
  ASSERT_TRUE(WaitAllTransfersEnded());
  const auto statuses = StatusesOf(0);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), L"进度：100%");
  EXPECT_EQ(Status(0), L"进度：100%");
  for (const auto& s : statuses) EXPECT_NE(s, L"下载完成");
}

}  // namespace
