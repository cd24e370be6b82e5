// Times, in one process against the site named by TUVALEN_TEST_SITE_HTTPS,
// in R rounds that take turns so that both ways meet the same machine:
//   fetch    the catalogue pages 1..N with WebFetch alone;
//   collect  the same pages through the real collect button of MainWindow;
// then once
//   rows     1,000 more rows handed over by a worker thread, 40 at a time as
//            a run does, until they are all in the list.
// Prints per round "fetch SECONDS BYTES" and "collect SECONDS ROWS", then
// "rows_per_1000 SECONDS".
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/MainWindow.h"
#include "catalogue/CollectCatalogue.h"
#include "http/WebFetch.h"
#include "site/SiteAddresses.h"
#include "text/Text.h"
#include "ui/ControlAccess.h"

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
  // As a run hands them over: a page of 40 rows at a time.
  for (int i = 0; i < 25; ++i) AppendPackRows(std::vector<PackRow>(40, PackRow{"99999", "测试图标"}));
  return 0;
}

int g_rowsWanted = 0;

// Seconds until 1,000 more rows handed over by a worker are in the list.
double ThousandRowsSeconds() {
  LARGE_INTEGER start = Now();
  g_rowsWanted = controls::RowCount(ui::Controls().超级列表框1) + 1000;
  CloseHandle(CreateThread(nullptr, 0, AppendThousandRows, nullptr, 0, nullptr));
  PumpUntil([] { return controls::RowCount(ui::Controls().超级列表框1) >= g_rowsWanted; });
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  int pages = argc > 1 ? std::atoi(argv[1]) : 288;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);

  // WinINet's first request pays for loading and starting its TLS layer;
  // neither way below is to carry that.
  WebFetch(CataloguePageAddress(SITE_HOST, 1));

  static MainWindow window;
  window.Create(SW_SHOW);
  const MainControls& c = ui::Controls();
  std::printf("rows_first_1000 %.3f\n", ThousandRowsSeconds());

  for (int round = 0; round < rounds; ++round) {
    LARGE_INTEGER start = Now();
    std::size_t bytes = 0;
    for (int p = 1; p <= pages; ++p) bytes += WebFetch(CataloguePageAddress(SITE_HOST, p)).size();
    std::printf("fetch %.3f %zu\n", Seconds(start), bytes);

    const int before = controls::RowCount(c.超级列表框1);
    controls::SetText(c.标签2, "");
    controls::SetText(c.组合框1, "1");
    controls::SetText(c.组合框2, text::DecimalText(pages + 1));
    start = Now();
    SendMessageA(c.按钮1, BM_CLICK, 0, 0);
    PumpUntil([] { return text::StartsWith(controls::Text(ui::Controls().标签2), "采集到"); });
    std::printf("collect %.3f %d\n", Seconds(start), controls::RowCount(c.超级列表框1) - before);
    std::fflush(stdout);
  }

  std::printf("rows_per_1000 %.3f\n", ThousandRowsSeconds());
  std::fflush(stdout);
  ExitProcess(0);  // closing the window would end the program the same way
}
