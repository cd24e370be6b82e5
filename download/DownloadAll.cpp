#include "download/DownloadAll.h"

#include "download/DelayPumping.h"
#include "download/DownloadPack.h"
#include "download/DownloadWaits.h"
#include "download/KeepAwake.h"
#include "download/PackTexts.h"
#include "download/TaskbarProgress.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"

void DownloadAll() {
  // A run past the bound (a key held down, clicks while the others wait) is
  // dropped: each would download every row again, one inside the other.
  const download::RunInProgress run;
  if (!run) return;
  const KeepAwakeWhile awake(KeepAwakeWhile::Work::RUN);
  const MainControls& c = ui::Controls();
  HWND list = c.超级列表框1;
  // Rows a collection adds meanwhile are not part of this run.
  const int count = controls::RowCount(list);
  RunOnTaskbar taskbar(count);
  for (int position = 1; position <= count; ++position) {
    const int row = position - 1;
    controls::SetText(c.标签2, download::QueueCaption(position, count));
    g_currentRow = row;
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_DOWNLOADING);
    PackTicket ticket;
    DownloadStart start = DownloadRowPack(list, row, &ticket);
    // Refused only because another transfer holds the downloader (a single
    // download or a second queue started from a handler run while waiting):
    // the pack starts once that transfer is over. That transfer runs on its
    // own thread: no start can be beneath this run (DownloadWaits.h), so
    // it ends.
    while (start == DownloadStart::BUSY) {
      DelayPumping(STATUS_POLL_MS);
      g_currentRow = row;
      start = DownloadRowPack(list, row, &ticket);
    }
    if (start == DownloadStart::STARTED) taskbar.PackStarted(ticket);
    // g_currentRow is read at each look: a single download chosen meanwhile
    // moves the wait to its row. A pack that did not start, or whose transfer
    // ended without completing, is given up and keeps its status.
    while (start == DownloadStart::STARTED &&
           controls::CellText(list, g_currentRow, COLUMN_STATUS) != STATUS_COMPLETE &&
           !PackTransferEnded(ticket))
      DelayPumping(STATUS_POLL_MS);
    // The run's own row tells whether its pack completed.
    taskbar.PackEnded(start == DownloadStart::STARTED &&
                      controls::CellText(list, row, COLUMN_STATUS) == STATUS_COMPLETE);
    if (g_paused == 1)
      while (g_paused != 0) DelayPumping(PAUSE_POLL_MS);
    DelayPumping(PACK_GAP_MS);
  }
}
