// Drives the download-all queue in a real MainWindow and prints figures.
//
//   bench_queue queue N    fills N rows (pack ids 5001..) and runs the queue;
//                          prints: total ms, completed rows, the time between
//                          each completion and the next pack's start (summed),
//                          and that sum less the fixed gaps
//   bench_queue stall      one row whose archive stalls; after 3 s it takes the
//                          process's CPU time over 10 s of the queue's wait
//                          and prints it in ms
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "download/DownloadAll.h"
#include "download/DownloadPack.h"
#include "ui/ControlAccess.h"
#include "ui/ListColumns.h"

namespace {

struct Write {
  int row;
  std::wstring text;
  ULONGLONG tick;
};
std::vector<Write> g_writes;

LRESULT CALLBACK Recorder(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == LVM_SETITEMTEXTW) {
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (item->iSubItem == COLUMN_STATUS)
      g_writes.push_back({static_cast<int>(wParam), item->pszText, GetTickCount64()});
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

ULONGLONG TickOf(int row, const wchar_t* text) {
  for (const auto& w : g_writes)
    if (w.row == row && w.text == text) return w.tick;
  return 0;
}

void FillRows(int count) {
  HWND list = ui::Controls().超级列表框1;
  for (int i = 0; i < count; ++i) {
    const int row = controls::AppendEmptyRow(list);
    controls::SetCellText(list, row, COLUMN_NUMBER, std::to_string(row + 1));
    controls::SetCellText(list, row, COLUMN_PACK_ID, std::to_string(5001 + i));
    controls::SetCellText(list, row, COLUMN_PACK_NAME, "bench" + std::to_string(5001 + i));
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_NOT_DOWNLOADED);
  }
}

ULONGLONG ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (value(kernel) + value(user)) / 10000;
}

DWORD WINAPI SampleCpu(void*) {
  Sleep(3000);
  const ULONGLONG before = ProcessCpuMs();
  Sleep(10000);
  std::printf("cpu_ms_in_10s %llu\n", ProcessCpuMs() - before);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  static MainWindow window;  // never destroyed: that would end the process early
  if (!window.Create(SW_SHOWNOACTIVATE)) return 3;
  HWND list = ui::Controls().超级列表框1;
  SetWindowSubclass(list, Recorder, 1, 0);
  RemoveDirectoryW(DownloadDirectory().c_str());

  if (std::strcmp(argv[1], "stall") == 0) {
    FillRows(1);
    HANDLE sampler = CreateThread(nullptr, 0, SampleCpu, nullptr, 0, nullptr);
    DownloadAll();
    WaitForSingleObject(sampler, 30000);
    CloseHandle(sampler);
    ExitProcess(0);
  }

  const int count = argc > 2 ? std::atoi(argv[2]) : 50;
  FillRows(count);
  g_writes.clear();
  const ULONGLONG start = GetTickCount64();
  DownloadAll();
  const ULONGLONG total = GetTickCount64() - start;
  int completed = 0;
  ULONGLONG idle = 0;
  for (int row = 0; row < count; ++row) {
    if (controls::CellText(list, row, COLUMN_STATUS) == STATUS_COMPLETE) ++completed;
    if (row + 1 < count && TickOf(row, L"下载完成") && TickOf(row + 1, L"正在下载"))
      idle += TickOf(row + 1, L"正在下载") - TickOf(row, L"下载完成");
  }
  // After the last pack the queue still waits for its completion to be seen
  // and for one gap; count those too.
  if (count > 0 && TickOf(count - 1, L"下载完成")) idle += start + total - TickOf(count - 1, L"下载完成");
  const ULONGLONG gaps = static_cast<ULONGLONG>(count) * PACK_GAP_MS;
  std::printf("total_ms %llu completed %d idle_ms %llu gap_ms %llu poll_ms %llu\n", total, completed, idle,
              gaps, idle > gaps ? idle - gaps : 0);
  std::fflush(stdout);
  ExitProcess(0);
}
