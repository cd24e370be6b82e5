// The bindings of pack transfers to list rows, and what is known of each
// transfer: whether it has ended, its last percent, which one runs latest.
//
// The file downloader keeps one callback per transfer and hands it no context,
// so each transfer gets a callback of its own from a small ring, bound to the
// row that started it. A refused request binds nothing (its binding is given
// back), so it never shows another pack's progress, and a transfer that ends
// just as the next one starts still reports into its own row.
//
// Threads: binding and unbinding run on the main thread; the callbacks run on
// the transfer thread; the questions may be asked from any thread. What a
// report does (the row's cell, who is told) is the binder's: this module
// knows nothing above it.
#pragma once

#include <cstdint>

#include "filedl/FileDownloader.h"

// One transfer's binding, for asking how it ended.
struct PackTicket {
  int slot = -1;
  std::uint32_t serial = 0;
};

// What a bound callback does with a report, for the row it is bound to; its
// answer is the callback's (0 cancels the transfer).
using SlotReport = std::int32_t (*)(int row, std::int32_t total, std::int32_t done, std::int32_t percent,
                                    std::int32_t speed);
// Called after each report, once the report has been made and, when it ended
// the transfer, the transfer counts as ended. Throws nothing.
using SlotReported = void (*)(bool ended) noexcept;

// A callback that hands each report to `report` for `row`, then calls
// `reported`; its ticket. nullptr when every binding belongs to a transfer
// that has not ended yet.
ProgressCallback BindTransferSlot(int row, PackTicket& ticket, SlotReport report, SlotReported reported);
// Gives back the binding of a transfer that did not start.
void UnbindTransferSlot(const PackTicket& ticket);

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
