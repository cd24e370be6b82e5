#include "download/DownloadCommands.h"

#include "download/DownloadAll.h"
#include "download/DownloadWaits.h"
#include "download/SingleDownload.h"
#include "ui/ControlAccess.h"
#include "ui/MainControls.h"

void DownloadSelectedCommand() {
  // The row is the one chosen now, however long the command waits.
  const int row = controls::SelectedRow(ui::Controls().超级列表框1);
  download::RunOrKeep({[row] { DownloadChosenRow(row); }, false});
}

void DownloadAllCommand() { download::RunOrKeep({DownloadAll, true}); }
