#include "DownloadTestSupport.h"

#include <commctrl.h>

#include <cstdio>

#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "download/DownloadPack.h"
#include "filedl/FileDownloader.h"
#include "support/PlainFetch.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"

namespace dltest {

namespace {

constexpr UINT_PTR RECORDER_ID = 0x7E57;

std::vector<StatusWrite> g_writes;
std::function<void(const StatusWrite&)> g_hook;
ULONGLONG g_resumedAt = 0;

void Record(int row, const wchar_t* text) {
  g_writes.push_back({row, text ? text : L"", GetTickCount64()});
  if (g_hook) {
    auto hook = g_hook;  // a hook may replace itself
    hook(g_writes.back());
  }
}

// Sees every status write before the control does: the cell writes of the
// downloads and the queue, and the caption of the status label. The cells
// are written only through the wide message (one that came as the ANSI
// LVM_SETITEMTEXTA would not be recorded); the controls are wide windows, so
// a caption reaches them in UTF-16 whichever way it was sent.
LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR isList) {
  if (isList && message == LVM_SETITEMTEXTW) {
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (item->iSubItem == COLUMN_STATUS) Record(static_cast<int>(wParam), item->pszText);
  } else if (!isList && message == WM_SETTEXT) {
    Record(-1, reinterpret_cast<const wchar_t*>(lParam));
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Presses "继续下载" once, from a thread timer the queue's wait dispatches.
void CALLBACK ResumeOnce(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_resumedAt = GetTickCount64();
  SendMessageW(ui::Controls().按钮5, BM_CLICK, 0, 0);
}

// The folder named by TUVALEN_ARCHIVE_COPY (a Windows path), or "".
std::wstring ArchiveCopyFolder() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"TUVALEN_ARCHIVE_COPY", folder, MAX_PATH);
  return n > 0 && n < MAX_PATH ? folder : L"";
}

// The complete archives of the download directory, copied under their names.
void CopyArchives(const std::wstring& directory, const std::wstring& folder) {
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const auto& name : EntriesOf(directory + L"\\"))
    if (name.ends_with(L".rar"))
      CopyFileW((directory + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE);
}

}  // namespace

void DownloadWindowTest::SetUpTestSuite() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  windowtest::ShowSharedMainWindow();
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
  SendMessageW(c.单选框电信, BM_CLICK, 0, 0);
  if (g_paused) SendMessageW(c.按钮5, BM_CLICK, 0, 0);
  g_writes.clear();
  g_hook = nullptr;
  g_resumedAt = 0;
}

void DownloadWindowTest::TearDown() {
  g_hook = nullptr;
  EXPECT_TRUE(WaitAllTransfersEnded());
  RemoveDownloadDirectory();
}

void FillRows(const std::vector<std::pair<std::string, std::string>>& packs) {
  HWND list = ui::Controls().超级列表框1;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (const auto& [id, name] : packs) {
    const int row = controls::AppendEmptyRow(list);
    controls::SetCellText(list, row, COLUMN_NUMBER, std::to_string(row + 1));
    controls::SetCellText(list, row, COLUMN_PACK_ID, id);
    controls::SetCellText(list, row, COLUMN_PACK_NAME, name);
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_NOT_DOWNLOADED);
  }
  g_writes.clear();
}

void SelectRow(int row) { windowtest::SelectOnly(ui::Controls().超级列表框1, row); }

std::wstring Status(int row) { return windowtest::CellText(ui::Controls().超级列表框1, row, COLUMN_STATUS); }

const std::vector<StatusWrite>& Writes() { return g_writes; }

std::vector<std::wstring> StatusesOf(int row) {
  std::vector<std::wstring> texts;
  for (const auto& w : g_writes)
    if (w.row == row) texts.push_back(w.text);
  return texts;
}

std::vector<std::wstring> Captions() { return StatusesOf(-1); }

ULONGLONG TickOf(int row, const std::wstring& text, std::size_t from) {
  for (std::size_t i = from; i < g_writes.size(); ++i)
    if (g_writes[i].row == row && g_writes[i].text == text) return g_writes[i].tick;
  return 0;
}

void OnWrite(std::function<void(const StatusWrite&)> hook) { g_hook = std::move(hook); }

void ResumeAfter(UINT delayMs) { SetTimer(nullptr, 0, delayMs, ResumeOnce); }

ULONGLONG ResumedAt() { return g_resumedAt; }

bool WaitAllTransfersEnded(DWORD timeoutMs) {
  return windowtest::PumpUntil([] { return !DownloadRunning() && AllPackTransfersEnded(); }, timeoutMs);
}

QueueWatchdog::QueueWatchdog(DWORD timeoutMs)
    : watchdog_(timeoutMs, [timeoutMs] {
        std::fprintf(stderr, "FAILED: the queue did not return within %lu ms\n",
                     static_cast<unsigned long>(timeoutMs));
        std::fflush(stderr);
        ExitProcess(1);
      }) {}

std::wstring DownloadFolder() {
  std::wstring folder = DownloadDirectory();
  folder.pop_back();
  return folder;
}

void RemoveDownloadDirectory() {
  const std::wstring directory = DownloadFolder();
  if (const std::wstring folder = ArchiveCopyFolder(); !folder.empty()) CopyArchives(directory, folder);
  testfiles::RemoveTree(directory);
}

std::string SiteArchive(const std::string& packId, const std::string& line) {
  return testsupport::PlainFetch("http://" + testsite::HttpHost() + ArchivePath(packId, line));
}

std::string ArchivePath(const std::string& packId, const std::string& line) {
  return "/down/" + packId + "/" + line + ".rar";
}

}  // namespace dltest
