// "下载单个": downloads the pack of a list row. The menu item reaches it
// through DownloadSelectedCommand (DownloadCommands.h), which may keep it
// until a download's start returns (DownloadWaits.h).
#pragma once

// The download of `row`, the row that was selected when the item was
// chosen; nothing for a row that is not in the list. Main thread.
void DownloadChosenRow(int row);
