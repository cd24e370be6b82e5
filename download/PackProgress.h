// Where a pack transfer's progress goes.
//
// The file downloader keeps one callback per transfer and hands it no context,
// so each transfer gets a callback of its own from a small ring, bound to the
// row that started it. A refused request binds nothing (its binding is given
// back), so it never shows another pack's progress, and a transfer that ends
// just as the next one starts still reports into its own row.
//
// Threads: Bind and Unbind run on the main thread; the callbacks run on the
// transfer thread and write the row's status cell through ControlAccess,
// then tell the taskbar button (TaskbarProgress.h).
#pragma once

#include <cstdint>

#include "filedl/FileDownloader.h"

// One transfer's binding, for asking how it ended.
struct PackTicket {
  int slot = -1;
  std::uint32_t serial = 0;
};

// Writes one report into the status cell of `row`: its ProgressText and, when
// the transfer completed (total non-zero, percent 100), STATUS_COMPLETE. A failure
// report (total 0) never reads as complete, whatever its percent. Returns
// non-zero: a download is never cancelled.
std::int32_t ReportPackProgress(int row, std::int32_t total, std::int32_t done, std::int32_t percent,
                                std::int32_t speed);

// A callback that reports into `row`, and its ticket; nullptr when every
// binding belongs to a transfer that has not ended yet.
ProgressCallback BindPackProgress(int row, PackTicket& ticket);
// Gives back the binding of a transfer that did not start.
void UnbindPackProgress(const PackTicket& ticket);

// True once the transfer's completion or failure report has been made
// (written, or failed with an exception).
bool PackTransferEnded(const PackTicket& ticket);
// True when every transfer started by a pack download has ended.
bool AllPackTransfersEnded();

// The percent of the transfer's last report (also once it has ended); -1
// before its first report, and for a ticket whose binding went to another
// transfer since.
int PackTransferPercent(const PackTicket& ticket);
// The latest transfer that has not ended: its ticket; an empty ticket (slot
// -1) when every transfer has ended.
PackTicket LatestRunningTransfer();
