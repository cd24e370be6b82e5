// The real program as a process of its own, with the test site's host: what
// other programs on the desktop can do to it, the shell's "open" of
// "打开网页", quitting in the middle of a transfer or of a collection, and a
// run directory whose name GBK cannot spell.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramProcess.h"
#include "SiteProgram.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "http/WebFetch.h"
#include "support/PlainFetch.h"
#include "support/TestFiles.h"
#include "support/TestSite.h"
#include "text/CodePage.h"
#include "ui/PrivateMessages.h"
#include "win/UniqueHandle.h"

using namespace windowtest;

namespace {

const std::string RECORDER = WindowsPath(URL_RECORDER_EXE);

// The private message that wakes the main thread for a worker's request can
// come from any program. Sent or posted with any values, it runs nothing: an
// address of a function that exists in every process (ExitProcess) included.
TEST_F(ProgramWithSite, ForeignRunRequestsRunNothingAndTheCollectionStillWorks) {
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);

  const auto exitProcess =
      reinterpret_cast<WPARAM>(GetProcAddress(GetModuleHandleA("kernel32"), "ExitProcess"));
  const std::pair<WPARAM, LPARAM> values[] = {{exitProcess, 77},
                                              {0, 0},
                                              {1, 2},
                                              {static_cast<WPARAM>(-1), static_cast<LPARAM>(-1)},
                                              {0x41414140, 0x42424242},
                                              {reinterpret_cast<WPARAM>(main), 0}};
  for (const auto& [w, l] : values) {
    PostMessageA(main, WM_APP_RUN_ON_MAIN_THREAD, w, l);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(main, WM_APP_RUN_ON_MAIN_THREAD, w, l, SMTO_NORMAL, 5000, &result);
    ASSERT_TRUE(program.Running()) << "ended with " << program.ExitCode(0) << " after wParam " << w;
  }
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result))
      << "the window stopped answering";

  // The collection's rows reach the list through the same request path.
  EXPECT_EQ(Collect(main, L"1", L"2"), L"采集到40个压缩包");
  EXPECT_EQ(SendMessageA(MainControl(main, ID_超级列表框1), LVM_GETITEMCOUNT, 0, 0), 40);
  EXPECT_EQ(testsite::LogOf("/tubiao/index").size(), 1u);

  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// Quitting ends the process at once with code 0, whatever runs: the partial
// ".tmp" file of the running transfer stays as it was, and nothing is put in
// place.
TEST_F(ProgramWithSite, QuittingDuringATransferEndsWithCodeZeroAndLeavesTheTmpFile) {
  testsite::SetFixture(
      u8R"({"pages": {"1": [["5001", "退出时的包"]]},
      "archives": {"5001/telecom": {"bytes": 100000, "mode": "stall", "after": 16384, "stall": 30}}})");
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到1个压缩包");

  PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
  const std::wstring partial = DownloadsBeside(ProgramDirectory()) + L"退出时的包.rar.tmp";
  ASSERT_TRUE(PumpUntil([&] { return FileSize(partial) == 16384; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return ControlText(MainControl(main, ID_标签2)) == L"全部下载1/1"; }, 5000));

  PostMessageA(main, WM_COMMAND, MAKEWPARAM(ID_退出, 0), 0);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(testfiles::FileBytes(partial).size(), 16384u);
  EXPECT_FALSE(testfiles::PathExists(DownloadsBeside(ProgramDirectory()) + L"退出时的包.rar"));
}

// Closing the window while a transfer cut short pauses before asking again
// ends the program with code 0, and nothing more is asked: the third pause
// (4 s) after a drop on every request. The ".tmp" file keeps what had come.
TEST_F(ProgramWithSite, ClosingDuringAPauseBetweenTriesEndsWithCodeZeroAndAsksNothingMore) {
  testsite::SetFixture(
      u8R"({"pages": {"1": [["5101", "关闭于停顿"]]},
      "archives": {"5101/telecom": {"bytes": 300000, "mode": "drop", "after": 150000}}})");
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到1个压缩包");

  PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
  const std::string archive = "/down/5101/telecom.rar";
  ASSERT_TRUE(PumpUntil([&] { return testsite::LogOf(archive).size() == 3; }, 30000));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
  PumpUntil([] { return false; }, 5000);  // past the pause: a request that should not come would have come
  EXPECT_EQ(testsite::LogOf(archive).size(), 3u);
  EXPECT_EQ(testfiles::FileBytes(DownloadsBeside(ProgramDirectory()) + L"关闭于停顿.rar.tmp").size(),
            150000u);
}

// Closing the window while a catalogue page, a detail page or an archive
// waits to be asked again after a "not now" (the collection's thread sleeps,
// the main thread dispatches through its pause) ends the program with code
// 0, and nothing more is asked. Each is refused every time, asking for 3 s:
// the window is closed right after the second request.
TEST_F(ProgramWithSite, ClosingWhileARequestWaitsToBeAskedAgainEndsWithCodeZeroAndAsksNothingMore) {
  struct Case {
    const char* name;
    const char8_t* fixture;
    std::string refused;
    bool download;  // the refused request is the download's, not the collection's
  };
  const Case cases[] = {
      {"catalogue page",
       u8R"({"refuse": {"/tubiao/index.html": [{"status": 503, "retry_after": "3", "times": 9}]}})",
       "/tubiao/index.html", false},
      {"detail page",
       u8R"({"pages": {"1": [["5201", "页稍后"]]},
          "refuse": {"/tubiao/5201.htm": [{"status": 429, "retry_after": "3", "times": 9}]}})",
       "/tubiao/5201.htm", true},
      {"archive",
       u8R"({"pages": {"1": [["5202", "包稍后"]]},
          "refuse": {"/down/5202/telecom.rar": [{"status": 503, "retry_after": "3", "times": 9}]}})",
       "/down/5202/telecom.rar", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsite::SetFixture(c.fixture);
    testsite::ClearLog();
    Program program(SiteProgram());
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    if (c.download) {
      ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到1个压缩包");
      PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
    } else {
      StartCollection(main, L"1", L"2");
    }
    ASSERT_TRUE(PumpUntil([&] { return testsite::LogOf(c.refused).size() == 2; }, 20000))
        << "not asked again";
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0u);
    PumpUntil([] { return false; }, 4000);  // past the pause: a request that should not come would have come
    EXPECT_EQ(testsite::LogOf(c.refused).size(), 2u);
  }
}

// Starts the program on a one-pack catalogue page, clicks "全部下载到目录"
// and waits until the site saw the request at `path`; then closes the window
// and tells how long the program took to end with code 0 (0xDEAD: not
// within 15 s, or with another code). An empty `path` closes it idle.
ULONGLONG MillisecondsToClose(const std::string& path) {
  Program program(SiteProgram());
  HWND main = program.MainWindow();
  if (!program.Started() || !main || Collect(main, L"1", L"2") != L"采集到1个压缩包") return 0xDEAD;
  if (!path.empty()) {
    PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
    if (!PumpUntil([&] { return !testsite::LogOf(path).empty(); }, 20000)) return 0xDEAD;
    Sleep(500);  // well inside the wait
  }
  const ULONGLONG closed = GetTickCount64();
  PostMessageW(main, WM_CLOSE, 0, 0);
  return program.ExitCode(15000) == 0 ? GetTickCount64() - closed : 0xDEAD;
}

// Closing the window while the main thread waits for a server that never
// answers (a detail page, an archive's answer) ends the program with code 0
// as fast as closing it idle: the wait dispatches the close. (Wine under
// Xvfb, with no window manager, waits 2 s for a closed window to leave the
// screen, idle or not; on Windows closing takes a moment.)
TEST_F(ProgramWithSite, ClosingWhileAServerIsSilentEndsWithCodeZeroAtOnce) {
  testsite::SetFixture(u8R"({"pages": {"1": [["5401", "关闭"]]}})");
  const ULONGLONG idle = MillisecondsToClose("");
  ASSERT_LT(idle, 15000u);
  struct Case {
    const char8_t* fixture;
    std::string silentPath;
  };
  const Case cases[] = {
      {u8R"({"pages": {"1": [["5401", "详情不答"]]}, "details": {"5401": {"silence": 40}}})",
       "/tubiao/5401.htm"},
      {u8R"({"pages": {"1": [["5402", "归档不答"]]},
             "archives": {"5402/telecom": {"mode": "silent", "silence": 40}}})",
       "/down/5402/telecom.rar"},
  };
  for (const Case& c : cases) {
    testsite::SetFixture(c.fixture);
    const ULONGLONG waiting = MillisecondsToClose(c.silentPath);
    EXPECT_LT(waiting, idle + 1000) << c.silentPath << ": idle " << idle << " ms";
    std::printf("closed idle in %llu ms, during %s in %llu ms\n", idle, c.silentPath.c_str(), waiting);
  }
}

// Fifty clicks of "全部下载到目录" posted while the run's first pack waits
// for its detail page: the program stays up, no more than two runs go (each
// pack's page and archive asked for at most twice: the first run, and one
// more that starts once the waiting pack's start has returned), every
// archive lands whole, and closing ends the program with code 0.
TEST_F(ProgramWithSite, FiftyDownloadAllClicksDuringAWaitRunAtMostTwoRuns) {
  testsite::SetFixture(
      u8R"({"pages": {"1": [["5501", "连点一"], ["5502", "连点二"], ["5503", "连点三"]]},
                             "details": {"5501": {"hold": true}}})");
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到3个压缩包");

  HWND downloadAll = MainControl(main, ID_按钮3);
  PostMessageW(downloadAll, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([] { return testsite::HeldRequests() == 1; }, 20000));
  for (int click = 0; click < 50; ++click) PostMessageW(downloadAll, BM_CLICK, 0, 0);
  PumpUntil([] { return false; }, 2000);
  ASSERT_TRUE(program.Running());
  testsite::ReleaseHeldPages();

  const std::wstring downloads = DownloadsBeside(ProgramDirectory());
  const std::vector<std::string> ids = {"5501", "5502", "5503"};
  const std::vector<std::wstring> names = {L"连点一.rar", L"连点二.rar", L"连点三.rar"};
  const auto allLanded = [&] {
    if (testsite::LogOf("/down/").size() < 2 * ids.size()) return false;
    for (const auto& name : names)
      if (FileSize(downloads + name) != 65536 || testfiles::PathExists(downloads + name + L".tmp"))
        return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allLanded, 60000));
  PumpUntil([] { return false; }, 2000);  // time for a third run to show itself
  ASSERT_TRUE(program.Running());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(testsite::LogOf("/tubiao/" + ids[i] + ".htm").size(), 2u);
    EXPECT_EQ(testsite::LogOf("/down/" + ids[i] + "/").size(), 2u);
    EXPECT_EQ(testfiles::FileBytes(downloads + names[i]),
              testsupport::PlainFetch("http://" + testsite::HttpHost() + "/down/" + ids[i] + "/telecom.rar"));
  }
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// The highest memory use of a program so far (its peak working set).
std::size_t PeakMemory(const Program& program) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(program.Process(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

// A page that never ends (HTML without a length, 48 MiB here), as a
// catalogue page and as a detail page: each fails at the page limit (8 MiB),
// so the program's peak memory stays below its usual figure plus twice the
// limit; the collection goes on with the next page and the queue with the
// next pack.
TEST_F(ProgramWithSite, APageThatNeverEndsKeepsTheMemoryBoundedAndTheRunGoesOn) {
  testsite::SetFixture(
      u8R"({"pages": {"1": [["5501", "无尽详情"], ["5502", "好包"]], "2": {"endless": 48},
                                      "3": [["5503", "末页的包"]]},
                            "details": {"5501": {"endless": 48}}})");
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND list = MainControl(main, ID_超级列表框1);
  HWND caption = MainControl(main, ID_标签2);
  const std::wstring downloads = DownloadsBeside(ProgramDirectory());

  // The usual figure: a collection and a download of ordinary pages.
  ASSERT_EQ(Collect(main, L"3", L"4"), L"采集到1个压缩包");
  PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return RemoteCellText(program, list, 0, 3) == L"下载完成"; }, 20000));
  const std::size_t usual = PeakMemory(program);
  ASSERT_NE(usual, 0u);

  StartCollection(main, L"1", L"4");
  // The endless page is no page: it adds nothing, and the caption names it.
  ASSERT_TRUE(PumpUntil([&] { return ControlText(caption) == L"采集到4个压缩包，第2页未取到"; }, 60000))
      << "the collection did not end: " << ControlText(caption);
  std::vector<std::wstring> names;
  for (int row = 0; row < 4; ++row) names.push_back(RemoteCellText(program, list, row, 2));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"末页的包", L"无尽详情", L"好包", L"末页的包"}))
      << "the rows of the page after the endless one arrived";

  PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return ControlText(caption) == L"全部下载4/4" && RemoteCellText(program, list, 3, 3) == L"下载完成";
      },
      90000));
  EXPECT_EQ(RemoteCellText(program, list, 1, 3), L"正在下载") << "no link on a page past the limit";
  EXPECT_EQ(RemoteCellText(program, list, 2, 3), L"下载完成");
  EXPECT_EQ(FileSize(downloads + L"好包.rar"), 65536);

  const std::size_t peak = PeakMemory(program);
  EXPECT_LT(peak, usual + 2 * PAGE_BYTES_LIMIT)
      << "usual " << usual / 1024 << " KiB, peak " << peak / 1024 << " KiB";
  std::printf("peak memory: usual %zu KiB, with the endless pages %zu KiB\n", usual / 1024, peak / 1024);
  EXPECT_EQ(testsite::LogOf("/tubiao/5501.htm").size(), 1u);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// The identifiers of a process's threads now.
std::set<DWORD> ThreadsOf(DWORD process) {
  std::set<DWORD> threads;
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (all == INVALID_HANDLE_VALUE) return threads;
  const win::KernelHandle snapshot(all);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == process) threads.insert(entry.th32ThreadID);
  return threads;
}

// Keeps a thread of another process from running while it lives.
class Stopped {
 public:
  explicit Stopped(HANDLE thread)
      : thread_(thread), stopped_(SuspendThread(thread) != static_cast<DWORD>(-1)) {}
  ~Stopped() {
    if (stopped_) ResumeThread(thread_);
  }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;
  bool Holds() const { return stopped_; }

 private:
  HANDLE thread_;
  bool stopped_;
};

// A run hands a page's rows to the main thread and goes on without waiting.
// Here the main thread stands still while the close is posted, and only then
// the run gets its page: its rows and its summary are queued behind the
// close when the main thread goes on, and the program ends with code 0.
TEST_F(ProgramWithSite, ClosingWhileRowsWaitToBeAddedEndsWithCodeZero) {
  testsite::SetFixture(u8R"({"packs": 40, "hold": [1]})");
  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  const std::set<DWORD> before = ThreadsOf(program.Id());

  StartCollection(main, L"1", L"2");
  ASSERT_TRUE(PumpUntil([] { return testsite::HeldRequests() == 1; }, 15000)) << "the run asks for page 1";
  // The run has read the page numbers; what it does from here on needs no
  // answer from the main thread.
  std::vector<win::KernelHandle> run;
  std::vector<HANDLE> waited;
  for (DWORD id : ThreadsOf(program.Id())) {
    if (before.contains(id)) continue;
    run.emplace_back(OpenThread(SYNCHRONIZE, FALSE, id));
    ASSERT_TRUE(run.back()) << "thread " << id << ": error " << GetLastError();
    waited.push_back(run.back().get());
  }
  ASSERT_FALSE(waited.empty()) << "the run's thread";
  {
    Stopped still(program.MainThread());
    ASSERT_TRUE(still.Holds());
    PostMessageA(main, WM_CLOSE, 0, 0);
    testsite::ReleaseHeldPages();
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), TRUE, 20000),
              WAIT_OBJECT_0)
        << "the run handed its rows and its summary over and ended";
  }
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(testsite::LogOf("/tubiao/index").size(), 1u);
}

// Makes the URL recorder the shell's handler of https URLs for as long as it
// lives, then puts the handler that was there back.
class HttpsHandler {
 public:
  explicit HttpsHandler(const std::string& command) {
    RegCreateKeyExA(HKEY_CLASSES_ROOT, KEY, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                    nullptr);
    char old[1024] = {};
    DWORD size = sizeof old;
    hadValue_ = RegQueryValueExA(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                ERROR_SUCCESS;
    old_ = old;
    set_ = RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
  }
  ~HttpsHandler() {
    if (hadValue_)
      RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                     static_cast<DWORD>(old_.size() + 1));
    else
      RegDeleteValueA(key_, nullptr);
    RegCloseKey(key_);
  }
  bool Set() const { return set_; }

 private:
  static constexpr const char* KEY = "https\\shell\\open\\command";
  HKEY key_ = nullptr;
  bool hadValue_ = false;
  bool set_ = false;
  std::string old_;
};

TEST_F(ProgramWithSite, OpenWebPageHandsTheFirstCataloguePageToTheShellInANormalWindow) {
  const std::string& recorder = RECORDER;
  const std::string record = recorder.substr(0, recorder.rfind('\\') + 1) + "opened-url.txt";
  DeleteFileA(record.c_str());
  HttpsHandler handler("\"" + recorder + "\" \"%1\"");
  ASSERT_TRUE(handler.Set());

  Program program(SiteProgram());
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(ID_打开网页, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return testfiles::FileBytes(record).ends_with("\n"); }, 15000));

  const std::string expected = "\"" + recorder + "\" \"https://" + testsite::HttpsHost() +
                               "/tubiao/index.html\"\n" + std::to_string(SW_SHOWNORMAL) + "\n";
  EXPECT_EQ(testfiles::FileBytes(record), expected);
  DeleteFileA(record.c_str());
  EXPECT_TRUE(program.Running()) << "the program goes on after opening the page";
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// A run directory whose name GBK cannot spell (Hangul and an emoji): it is
// kept wide, so the program starts there, collects, and puts the archive in
// the download directory beside itself as anywhere else.
TEST_F(ProgramWithSite, RunDirectoryOutsideGbkWorksLikeAnyOther) {
  testsite::SetFixture(u8R"({"pages": {"1": [["5201", "韩文目录的包"]]}})");
  const std::wstring folder = ProgramDirectory() + L"내려받기 \U0001F600";
  const std::wstring program = folder + L"\\TuvalenTestSite.exe";
  const std::wstring downloads = DownloadsBeside(folder + L"\\");
  testfiles::RemoveTree(folder);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(SiteProgram().c_str(), program.c_str(), FALSE));
  {
    Program copy(program);
    ASSERT_TRUE(copy.Started());
    HWND main = copy.MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到1个压缩包");
    PostMessageW(MainControl(main, ID_按钮3), BM_CLICK, 0, 0);
    const std::wstring archive = downloads + L"韩文目录的包.rar";
    EXPECT_TRUE(PumpUntil(
        [&] { return FileSize(archive) == 65536 && !testfiles::PathExists(archive + L".tmp"); }, 20000))
        << "the archive did not land beside the program";
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(copy.ExitCode(), 0u);
  }
  // Its own pack's requests only: a transfer an earlier test left stalled
  // (quitting during a transfer) is logged when its stall ends, which may be
  // now.
  EXPECT_EQ(testsite::LogOf("/down/5201/").size(), 1u);
  testfiles::RemoveTree(folder);
  EXPECT_FALSE(testfiles::PathExists(folder));
}

}  // namespace
