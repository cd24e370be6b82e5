#include "catalogue/CollectCatalogue.h"

#include <cstdint>

#include "app/ControlAccess.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/SiteHost.h"
#include "catalogue/CataloguePages.h"
#include "catalogue/StartThread.h"
#include "http/WebFetch.h"
#include "regex/RegexObject.h"
#include "text/CodePage.h"
#include "text/Text.h"

namespace {

// On the main thread: the append, the four cells and the count together.
void AppendPackRowNow(void* context) {
  const PackRow& pack = *static_cast<const PackRow*>(context);
  HWND list = MainWindow::Controls().超级列表框1;
  int row = controls::AppendEmptyRow(list);
  if (row < 0) return;
  controls::SetCellText(list, row, 0, text::DecimalText(static_cast<std::int64_t>(g_rowBase) + 1));
  controls::SetCellText(list, row, 1, pack.id);
  controls::SetCellText(list, row, 2, pack.name);
  controls::SetCellText(list, row, 3, "未下载");
  g_rowBase += 1;
}

}  // namespace

void AppendPackRow(const PackRow& pack) {
  controls::RunOnMainThread(AppendPackRowNow, const_cast<PackRow*>(&pack));
}

DWORD WINAPI CollectCatalogue(void*) {
  RegexObject regex;  // one engine owner per run, on this thread
  const MainControls& c = MainWindow::Controls();
  controls::SetText(c.标签2, "开始采集");
  std::int64_t last = text::IntegerValue(controls::Text(c.组合框2));
  std::int64_t first = text::IntegerValue(controls::Text(c.组合框1));
  const std::string pattern = PackLinkPattern(SITE_HOST);
  for (std::int64_t i = 1, count = last - first; i <= count; ++i) {
    // X is read again for every page: the user may change it during the run.
    std::int64_t page = text::IntegerValue(controls::Text(c.组合框1)) + i - 1;
    ByteSet body = WebFetch(CataloguePageAddress(SITE_HOST, page));
    regex.Search(pattern, text::Utf8PageText(body));
    for (int j = 1, n = regex.MatchCount(); j <= n; ++j)
      AppendPackRow({regex.SubMatchText(j, 1), regex.SubMatchText(j, 2)});
  }
  controls::SetText(c.标签2, "采集到" + text::DecimalText(controls::RowCount(c.超级列表框1)) + "个压缩包");
  return 0;
}

void StartCollection() {
  // Nobody waits for a run; its handle is not needed.
  if (HANDLE thread = StartThread(CollectCatalogue)) CloseHandle(thread);
}
