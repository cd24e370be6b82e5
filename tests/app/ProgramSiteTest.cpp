// The real program as a process of its own, with the test site's host: what
// other programs on the desktop can do to it, the shell's "open" of
// "打开网页", quitting in the middle of a transfer or of a collection, and a
// run directory whose name GBK cannot spell.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramProcess.h"
#include "SiteProgram.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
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
  EXPECT_EQ(testsite::LogOf("/down/").size(), 1u);
  testfiles::RemoveTree(folder);
  EXPECT_FALSE(testfiles::PathExists(folder));
}

}  // namespace
