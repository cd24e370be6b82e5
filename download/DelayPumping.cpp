#include "download/DelayPumping.h"

#include <windows.h>

#include "download/DelayTime.h"
#include "win/MessagePump.h"
#include "win/UniqueHandle.h"

namespace {

// Every wake reason: keys, mouse moves and buttons, posted messages, timer
// messages, paint, sent messages, hot keys (raw input is not asked for).
constexpr DWORD WAKE_MASK =
    QS_KEY | QS_MOUSE | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;

// Waits until the tick count reaches `end`, dispatching messages meanwhile.
void PumpUntilTick(ULONGLONG end) {
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    const ULONGLONG left = end - now;
    const DWORD timeout = left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, WAKE_MASK) == WAIT_OBJECT_0)
      win::DispatchWaitingMessages();
  }
}

}  // namespace

bool DelayPumping(std::int32_t interval, std::int64_t unit) {
  const ULONGLONG start = GetTickCount64();
  win::KernelHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
  LARGE_INTEGER due{};
  due.QuadPart = download::DueTime(interval, unit);
  if (!timer || !SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
    download::DelayPumpingWithoutTimer(interval, unit);
    return true;
  }
  const HANDLE handle = timer.get();
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, WAKE_MASK);
    if (woke == WAIT_OBJECT_0) break;
    if (woke == WAIT_FAILED) {
      // The timer cannot be waited for: finish the wait without it.
      PumpUntilTick(start + download::WaitMilliseconds(interval, unit));
      break;
    }
    win::DispatchWaitingMessages();
  }
  return true;
}

namespace download {

void DelayPumpingWithoutTimer(std::int32_t interval, std::int64_t unit) {
  PumpUntilTick(GetTickCount64() + WaitMilliseconds(interval, unit));
}

}  // namespace download
