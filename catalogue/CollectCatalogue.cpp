#include "catalogue/CollectCatalogue.h"

#include <cstdint>
#include <vector>

#include "catalogue/CollectionSummary.h"
#include "catalogue/PageMatcher.h"
#include "http/PageFetch.h"
#include "site/SiteAddresses.h"
#include "site/SitePatterns.h"
#include "text/Text.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"
#include "win/StartThread.h"

namespace {

// On the main thread: each row's append, its four cells and its count in
// g_rowBase together, with the list's drawing held until the batch is in.
void AppendPackRowsNow(const std::vector<PackRow>& packs) {
  HWND list = ui::Controls().超级列表框1;
  controls::HoldListDrawing(list);
  for (const PackRow& pack : packs) {
    int row = controls::AppendRow(list, text::DecimalText(static_cast<std::int64_t>(g_rowBase) + 1));
    if (row < 0) break;
    controls::SetCellText(list, row, COLUMN_PACK_ID, pack.id);
    controls::SetCellText(list, row, COLUMN_PACK_NAME, pack.name);
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_NOT_DOWNLOADED);
    g_rowBase += 1;
  }
  controls::DrawListSoon(list);
}

// The status caption, written in its place among the run's other steps.
void PostStatus(std::string caption) {
  controls::PostToMainThread(
      [caption = std::move(caption)] { controls::SetText(ui::Controls().标签2, caption); });
}

// The summary counts the rows in the list when it is written, after every
// row queued before it, and names the pages that could not be fetched.
void PostSummary(std::vector<std::int64_t> lostPages) {
  controls::PostToMainThread([lostPages = std::move(lostPages)] {
    const MainControls& c = ui::Controls();
    controls::SetText(c.标签2, CollectionSummary(controls::RowCount(c.超级列表框1), lostPages));
  });
}

// A combo box's integer value, read on the main thread after the steps queued
// before it.
std::int64_t ComboValue(HWND combo) {
  struct Reading {
    HWND combo;
    std::string text;
  } reading{combo, {}};
  controls::RunOnMainThread(
      [](void* context) {
        auto& r = *static_cast<Reading*>(context);
        r.text = controls::Text(r.combo);
      },
      &reading);
  return text::IntegerValue(reading.text);
}

}  // namespace

void AppendPackRows(std::vector<PackRow> packs) {
  if (packs.empty()) return;
  controls::PostToMainThread([packs = std::move(packs)] { AppendPackRowsNow(packs); });
}

namespace {

void RunCollection() {
  const MainControls& c = ui::Controls();
  PostStatus("开始采集");
  const std::int64_t last = ComboValue(c.组合框2);
  const std::int64_t first = ComboValue(c.组合框1);
  const std::int64_t count = last - first;
  std::vector<std::int64_t> lostPages;
  {
    PageMatcher matcher(PackLinkPattern(SITE_HOST), AppendPackRows);
    for (std::int64_t i = 1; i <= count; ++i) {
      // X is read again for every page: the user may change it during the run.
      const std::int64_t page = ComboValue(c.组合框1) + i - 1;
      // Only a whole page is matched; a page that does not exist adds nothing
      // and is no loss.
      FetchedPage fetched = FetchPage(CataloguePageAddress(SITE_HOST, page));
      if (fetched.outcome == FetchedPage::WHOLE)
        matcher.Add(std::move(fetched.body));
      else if (fetched.outcome == FetchedPage::FAILED)
        lostPages.push_back(page);
    }
    matcher.Finish();
  }
  // After the run's last rows: the matcher queued them before it finished.
  PostSummary(std::move(lostPages));
}

}  // namespace

DWORD WINAPI CollectCatalogue(void*) {
  try {
    RunCollection();
    return 0;
  } catch (...) {
    // The run ends where it failed; its summary is not written.
    return 1;
  }
}

void StartCollection() {
  // Nobody waits for a run: its handle is closed at once.
  StartThread(CollectCatalogue);
}
