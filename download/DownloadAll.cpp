#include "download/DownloadAll.h"

#include "app/ControlAccess.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "download/DelayPumping.h"
#include "download/DownloadPack.h"
#include "download/PackTexts.h"

void DownloadAll() {
  const MainControls& c = MainWindow::Controls();
  HWND list = c.超级列表框1;
  // Rows a collection adds meanwhile are not part of this run.
  const int count = controls::RowCount(list);
  for (int position = 1; position <= count; ++position) {
    controls::SetText(c.标签2, download::QueueCaption(position, count));
    g_currentRow = position - 1;
    controls::SetCellText(list, g_currentRow, 3, "正在下载");
    PackTicket ticket;
    const bool started = DownloadPack(controls::CellText(list, g_currentRow, 1),
                                      controls::CellText(list, g_currentRow, 2) + ".rar", &ticket);
    // g_currentRow is read at each look: a single download chosen meanwhile
    // moves the wait to its row. A pack that did not start, or whose transfer
    // ended without completing, is given up and keeps its status.
    while (controls::CellText(list, g_currentRow, 3) != "下载完成" && started && !PackTransferEnded(ticket))
      DelayPumping(STATUS_POLL_MS);
    if (g_paused == 1)
      while (g_paused != 0) DelayPumping(PAUSE_POLL_MS);
    DelayPumping(PACK_GAP_MS);
  }
}
