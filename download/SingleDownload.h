// "下载单个": downloads the pack of the list's selected row.
#pragma once

// The handler of the popup menu item, on the main thread: the selected row.
void DownloadSelectedPack();
// The same for `row`, the row that was selected when the item was chosen
// (the command may have waited, DownloadWaits.h); nothing for a row that is
// not in the list.
void DownloadChosenRow(int row);
