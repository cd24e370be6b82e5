#include "DownloadTestSupport.h"

#include <commctrl.h>
#include <ole2.h>
#include <wininet.h>

#include <cstdio>

#include "WindowTestSupport.h"
#include "download/DownloadPack.h"
#include "filedl/DownloadState.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "win/InternetHandle.h"

namespace dltest {

namespace {

constexpr UINT_PTR RECORDER_ID = 0x7E57;

std::vector<StatusWrite> g_writes;
std::function<void(const StatusWrite&)> g_hook;

void Record(int row, const char* text) {
  g_writes.push_back({row, text ? text : "", GetTickCount64()});
  if (g_hook) {
    auto hook = g_hook;  // a hook may replace itself
    hook(g_writes.back());
  }
}

// Sees every status write before the control does: the cell writes of the
// downloads and the queue, and the caption of the status label.
LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR isList) {
  if (isList && message == LVM_SETITEMTEXTA) {
    const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
    if (item->iSubItem == 3) Record(static_cast<int>(wParam), item->pszText);
  } else if (!isList && message == WM_SETTEXT) {
    Record(-1, reinterpret_cast<const char*>(lParam));
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileA(path.c_str());
    return;
  }
  for (const auto& name : EntriesOf(path + "\\")) RemoveTree(path + "\\" + name);
  RemoveDirectoryA(path.c_str());
}

}  // namespace

void DownloadWindowTest::SetUpTestSuite() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  static MainWindow window;
  window.Create(SW_SHOW);
  const MainControls& c = ui::Controls();
  SetWindowSubclass(c.超级列表框1, Recorder, RECORDER_ID, 1);
  SetWindowSubclass(c.标签2, Recorder, RECORDER_ID, 0);
}

void DownloadWindowTest::SetUp() {
  ASSERT_TRUE(testsite::Available());
  ASSERT_NE(ui::MainWindowHandle(), nullptr);
  ASSERT_TRUE(WaitAllTransfersEnded());
  testsite::SetFixture(u8"{}");
  testsite::ClearLog();
  RemoveDownloadDirectory();
  FillRows({});
  SendMessageA(c.单选框电信, BM_CLICK, 0, 0);
  if (g_paused) SendMessageA(c.按钮5, BM_CLICK, 0, 0);
  g_writes.clear();
  g_hook = nullptr;
}

void DownloadWindowTest::TearDown() {
  g_hook = nullptr;
  EXPECT_TRUE(WaitAllTransfersEnded());
  RemoveDownloadDirectory();
}

void FillRows(const std::vector<std::pair<std::string, std::string>>& packs) {
  HWND list = ui::Controls().超级列表框1;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (const auto& [id, name] : packs) {
    const int row = controls::AppendEmptyRow(list);
    controls::SetCellText(list, row, 0, std::to_string(row + 1));
    controls::SetCellText(list, row, 1, id);
    controls::SetCellText(list, row, 2, name);
    controls::SetCellText(list, row, 3, "未下载");
  }
  g_writes.clear();
}

void SelectRow(int row) { windowtest::SelectOnly(ui::Controls().超级列表框1, row); }

std::string Status(int row) { return controls::CellText(ui::Controls().超级列表框1, row, 3); }

const std::vector<StatusWrite>& Writes() { return g_writes; }

std::vector<std::string> StatusesOf(int row) {
  std::vector<std::string> texts;
  for (const auto& w : g_writes)
    if (w.row == row) texts.push_back(w.text);
  return texts;
}

std::vector<std::string> Captions() { return StatusesOf(-1); }

ULONGLONG TickOf(int row, const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < g_writes.size(); ++i)
    if (g_writes[i].row == row && g_writes[i].text == text) return g_writes[i].tick;
  return 0;
}

void OnWrite(std::function<void(const StatusWrite&)> hook) { g_hook = std::move(hook); }

bool WaitAllTransfersEnded(DWORD timeoutMs) {
  return windowtest::PumpUntil([] { return g_downloadFile.load() == nullptr && AllPackTransfersEnded(); },
                               timeoutMs);
}

QueueWatchdog::QueueWatchdog(DWORD timeoutMs)
    : timeoutMs_(timeoutMs),
      returned_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, Watch, this, 0, nullptr)) {}

QueueWatchdog::~QueueWatchdog() {
  SetEvent(returned_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(returned_);
}

DWORD WINAPI QueueWatchdog::Watch(void* self) {
  auto* watchdog = static_cast<QueueWatchdog*>(self);
  if (WaitForSingleObject(watchdog->returned_, watchdog->timeoutMs_) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "FAILED: the queue did not return within %lu ms\n",
                 static_cast<unsigned long>(watchdog->timeoutMs_));
    std::fflush(stderr);
    ExitProcess(1);
  }
  return 0;
}

std::string RunDirectory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string directory = path;
  return directory.substr(0, directory.rfind('\\'));
}

void RemoveDownloadDirectory() { RemoveTree(RunDirectory() + "\\" + DOWNLOAD_DIR_NAME); }

std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE find = FindFirstFileA((directory + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

std::string SiteArchive(const std::string& packId, const std::string& line) {
  const std::string url = "http://" + testsite::HttpHost() + ArchivePath(packId, line);
  win::InternetHandle internet(InternetOpenA("check", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  win::InternetHandle request(
      InternetOpenUrlA(internet.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
  std::string body;
  char buffer[65536];
  DWORD n = 0;
  while (request && InternetReadFile(request.get(), buffer, sizeof buffer, &n) && n > 0)
    body.append(buffer, n);
  return body;
}

std::string ArchivePath(const std::string& packId, const std::string& line) {
  return "/down/" + packId + "/" + line + ".rar";
}

}  // namespace dltest
