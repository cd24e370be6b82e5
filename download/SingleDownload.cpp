#include "download/SingleDownload.h"

#include "app/ControlAccess.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "download/DownloadPack.h"

void DownloadSelectedPack() {
  const MainControls& c = MainWindow::Controls();
  controls::SetText(c.标签2, "开始下载");
  // The menu is offered only over a selection, which it reads before the
  // list view sees the press.
  int row = controls::SelectedRow(c.超级列表框1);
  if (row < 0) return;
  controls::SetCellText(c.超级列表框1, row, 3, "正在下载");
  g_currentRow = row;
  DownloadPack(controls::CellText(c.超级列表框1, row, 1), controls::CellText(c.超级列表框1, row, 2) + ".rar");
}
