// Times, in one process against the site named by TUVALEN_TEST_SITE_HTTPS:
//   fetch    the catalogue pages 1..N with WebFetch alone;
//   collect  the same pages through the real collect button of MainWindow;
//   rows     1,000 more rows appended from a worker thread, 40 at a time as
//            a run does.
// Prints "fetch SECONDS", "collect SECONDS ROWS" and "rows_per_1000 SECONDS".
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/MainWindow.h"
#include "catalogue/CataloguePages.h"
#include "catalogue/CollectCatalogue.h"
#include "http/WebFetch.h"
#include "text/Text.h"
#include "ui/ControlAccess.h"
#include "ui/SiteAddress.h"

namespace {

double Seconds(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

void PumpUntil(bool (*done)()) {
  while (!done()) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

DWORD WINAPI AppendThousandRows(void*) {
  // As a run adds them: a page of 40 rows at a time.
  std::vector<PackRow> page(40, PackRow{"99999", "测试图标"});
  for (int i = 0; i < 25; ++i) AppendPackRows(page);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int pages = argc > 1 ? std::atoi(argv[1]) : 288;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);

  LARGE_INTEGER start = Now();
  std::size_t bytes = 0;
  for (int p = 1; p <= pages; ++p) bytes += WebFetch(CataloguePageAddress(SITE_HOST, p)).size();
  std::printf("fetch %.3f %zu\n", Seconds(start), bytes);

  static MainWindow window;
  window.Create(SW_SHOW);
  const MainControls& c = ui::Controls();
  {
    LARGE_INTEGER before = Now();
    HANDLE thread = CreateThread(nullptr, 0, AppendThousandRows, nullptr, 0, nullptr);
    static HANDLE first = thread;
    PumpUntil([] { return WaitForSingleObject(first, 0) == WAIT_OBJECT_0; });
    std::printf("rows_first_1000 %.3f\n", Seconds(before));
  }
  controls::SetText(c.组合框1, "1");
  controls::SetText(c.组合框2, text::DecimalText(pages + 1));
  start = Now();
  SendMessageA(c.按钮1, BM_CLICK, 0, 0);
  PumpUntil([] { return text::StartsWith(controls::Text(ui::Controls().标签2), "采集到"); });
  std::printf("collect %.3f %d\n", Seconds(start), controls::RowCount(c.超级列表框1));

  start = Now();
  HANDLE thread = CreateThread(nullptr, 0, AppendThousandRows, nullptr, 0, nullptr);
  static HANDLE waited = thread;
  PumpUntil([] { return WaitForSingleObject(waited, 0) == WAIT_OBJECT_0; });
  std::printf("rows_per_1000 %.3f\n", Seconds(start));
  std::fflush(stdout);
  ExitProcess(0);  // closing the window would end the program the same way
}
