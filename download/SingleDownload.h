// "下载单个": downloads the pack of the list's selected row.
#pragma once

// The handler of the popup menu item, on the main thread.
void DownloadSelectedPack();
