#include "download/DelayPumping.h"

#include <windows.h>

#include "download/DelayTime.h"
#include "filedl/Handles.h"

namespace {

// Every wake reason: keys, mouse moves and buttons, posted messages, timer
// messages, paint, sent messages, hot keys.
constexpr DWORD WAKE_MASK = 0xFF;

// Dispatches what waits in this thread's queue, leaving a quit message for
// the message loop.
void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) break;
    if (message.message == WM_QUIT) {
      // A quit message came first after all: put it back for the loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Waits until the tick count reaches `end`, dispatching messages meanwhile.
void PumpUntilTick(ULONGLONG end) {
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    const ULONGLONG left = end - now;
    const DWORD timeout = left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, WAKE_MASK) == WAIT_OBJECT_0)
      DispatchWaitingMessages();
  }
}

}  // namespace

bool DelayPumping(std::int32_t interval, std::int64_t unit) {
  const ULONGLONG start = GetTickCount64();
  filedl::KernelHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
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
    DispatchWaitingMessages();
  }
  return true;
}

namespace download {

void DelayPumpingWithoutTimer(std::int32_t interval, std::int64_t unit) {
  PumpUntilTick(GetTickCount64() + WaitMilliseconds(interval, unit));
}

}  // namespace download
