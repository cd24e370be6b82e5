#include "download/TransferSlots.h"

#include <array>
#include <atomic>
#include <utility>

namespace {

enum SlotState : int { IDLE, RUNNING };

struct Slot {
  std::atomic<int> row{0};
  std::atomic<std::uint32_t> serial{0};
  std::atomic<int> state{IDLE};
  std::atomic<int> percent{-1};  // of the last report
  std::atomic<SlotReport> report{nullptr};
  std::atomic<SlotReported> reported{nullptr};
};

// Only one transfer runs at a time; the others a slot may still wait for are
// ones between their last chunk and their completion report.
constexpr int SLOT_COUNT = 4;
Slot g_slots[SLOT_COUNT];
std::uint32_t g_lastSerial = 0;  // main thread only

std::int32_t ReportIntoSlot(int slot, std::int32_t total, std::int32_t done, std::int32_t percent,
                            std::int32_t speed) {
  Slot& s = g_slots[slot];
  s.percent.store(percent);
  // Whoever listens is told last, once an ending report has made the
  // transfer count as ended, so it never sees an ended transfer as running.
  // The row is written before the transfer counts as ended, so whoever sees
  // the end sees the row's last status too. The ending counts however the
  // report ends (a report that throws included), and a report that cancels
  // ends the transfer too: a transfer reports its end once or not at all, and
  // a slot left running would hold the queue for ever.
  bool ends = total == 0 || percent == 100;
  // Taken now: once the transfer counts as ended, the slot may be bound anew.
  const SlotReport report = s.report.load();
  struct Tell {
    SlotReported reported;
    const bool& ends;
    ~Tell() {
      if (reported) reported(ends);
    }
  } tell{s.reported.load(), ends};
  struct EndOfTransfer {
    Slot& slot;
    const bool& ends;
    ~EndOfTransfer() {
      if (ends) slot.state.store(IDLE);
    }
  } end{s, ends};
  const std::int32_t result = report(s.row.load(), total, done, percent, speed);
  if (result == 0) ends = true;
  return result;
}

template <int SLOT>
std::int32_t SlotCallback(std::int32_t total, std::int32_t done, std::int32_t percent, std::int32_t speed) {
  return ReportIntoSlot(SLOT, total, done, percent, speed);
}

template <int... SLOTS>
constexpr auto MakeCallbacks(std::integer_sequence<int, SLOTS...>) {
  return std::array<ProgressCallback, sizeof...(SLOTS)>{&SlotCallback<SLOTS>...};
}

constexpr auto SLOT_CALLBACKS = MakeCallbacks(std::make_integer_sequence<int, SLOT_COUNT>());

}  // namespace

ProgressCallback BindTransferSlot(int row, PackTicket& ticket, SlotReport report, SlotReported reported) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    Slot& s = g_slots[slot];
    if (s.state.load() != IDLE) continue;
    s.row.store(row);
    s.percent.store(-1);
    s.report.store(report);
    s.reported.store(reported);
    s.serial.store(++g_lastSerial);
    s.state.store(RUNNING);
    ticket = {slot, g_lastSerial};
    return SLOT_CALLBACKS[slot];
  }
  ticket = {};
  return nullptr;
}

void UnbindTransferSlot(const PackTicket& ticket) {
  if (ticket.slot < 0 || ticket.slot >= SLOT_COUNT) return;
  Slot& s = g_slots[ticket.slot];
  if (s.serial.load() == ticket.serial) s.state.store(IDLE);
}

bool PackTransferEnded(const PackTicket& ticket) {
  if (ticket.slot < 0 || ticket.slot >= SLOT_COUNT) return true;
  const Slot& s = g_slots[ticket.slot];
  return s.serial.load() != ticket.serial || s.state.load() != RUNNING;
}

bool AllPackTransfersEnded() {
  for (const Slot& s : g_slots)
    if (s.state.load() != IDLE) return false;
  return true;
}

int PackTransferPercent(const PackTicket& ticket) {
  if (ticket.slot < 0 || ticket.slot >= SLOT_COUNT) return -1;
  const Slot& s = g_slots[ticket.slot];
  const int percent = s.percent.load();
  return s.serial.load() == ticket.serial ? percent : -1;
}

PackTicket LatestRunningTransfer() {
  PackTicket latest;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const Slot& s = g_slots[slot];
    const std::uint32_t serial = s.serial.load();
    if (s.state.load() == RUNNING && (latest.slot < 0 || serial - latest.serial < 0x80000000u))
      latest = {slot, serial};
  }
  return latest;
}
