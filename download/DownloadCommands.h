// The window's two commands that start downloads, "下载单个" and
// "全部下载到目录", as the rule of the main thread's waits lets them run
// (DownloadWaits.h): at once, or, while a download is being started, as soon
// as that start returns, in the order given. Main thread.
#pragma once

// "下载单个": the row selected now, downloaded now or once the start in
// progress returns.
void DownloadSelectedCommand();
// "全部下载到目录": a run, now or once the start in progress returns; dropped
// when download::MAX_RUNS runs are in progress or waiting already.
void DownloadAllCommand();
