#include "download/SingleDownload.h"

#include "download/DownloadPack.h"
#include "download/KeepAwake.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"

void DownloadChosenRow(int row) {
  // Until the transfer runs; from then on its binding keeps the system awake.
  const KeepAwakeWhile awake(KeepAwakeWhile::Work::START);
  const MainControls& c = ui::Controls();
  controls::SetText(c.标签2, "开始下载");
  if (row < 0 || row >= controls::RowCount(c.超级列表框1)) return;
  controls::SetCellText(c.超级列表框1, row, COLUMN_STATUS, STATUS_DOWNLOADING);
  g_currentRow = row;
  DownloadRowPack(c.超级列表框1, row);
}
