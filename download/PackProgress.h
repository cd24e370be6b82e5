// Where a pack transfer's progress goes: the status cell of the row that
// started it, and then the taskbar button (TaskbarProgress.h) and the
// system's keep-awake request (KeepAwake.h) are told.
//
// The bindings themselves are TransferSlots.h's. Threads: Bind and Unbind run
// on the main thread; the callbacks run on the transfer thread and write the
// row's status cell through ControlAccess.
#pragma once

#include <cstdint>

#include "download/TransferSlots.h"
#include "filedl/FileDownloader.h"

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
