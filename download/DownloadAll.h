// "全部下载到目录": every listed pack in turn, on the main thread.
//
// The queue starts one pack, waits (pumping messages) until its row reads
// STATUS_COMPLETE or its transfer ended without completing or never
// started, holds while the user has paused, and goes on with the next row
// after a short gap.
// A pack refused only because another transfer holds the downloader waits
// (pumping) until that transfer is over, however it ended (completed, failed,
// cancelled, or with a last report that threw: every ending frees its
// binding), and then starts.
// Every handler of the window can run inside its waits, a second queue too
// (at most download::MAX_RUNS runs at once, DownloadWaits.h).
// The run's progress shows on the taskbar button (TaskbarProgress.h).
#pragma once

// Status poll, pause poll and the gap between packs, in milliseconds.
inline constexpr int STATUS_POLL_MS = 300;
inline constexpr int PAUSE_POLL_MS = 1000;
inline constexpr int PACK_GAP_MS = 100;

// The run of 按钮3 (the click comes through DownloadAllCommand). The rows
// present when it starts are downloaded, each again whatever its status.
// Returns at once when download::MAX_RUNS runs are in progress already.
void DownloadAll();
