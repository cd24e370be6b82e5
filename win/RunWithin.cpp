#include "win/RunWithin.h"

#include <atomic>

#include "win/MessagePump.h"

namespace win {

namespace {

std::atomic<int> g_runWithinThreads{0};

}  // namespace

int RunWithinThreads() { return g_runWithinThreads.load(); }

namespace detail {

ThreadPlace::ThreadPlace() {
  int running = g_runWithinThreads.load();
  do {
    held_ = running < RUN_WITHIN_THREADS;
    if (!held_) return;
  } while (!g_runWithinThreads.compare_exchange_weak(running, running + 1));
}

ThreadPlace::~ThreadPlace() {
  if (held_) EndOfThread();
}

void ThreadPlace::EndOfThread() { g_runWithinThreads.fetch_sub(1); }

void WaitDispatching(HANDLE ended, DWORD limitMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    // Posted and sent messages, input, timers and paint all wake the wait.
    const DWORD woke = MsgWaitForMultipleObjects(1, &ended, FALSE, left, QS_ALLINPUT);
    // Ended, past the limit, or the wait failed (it must not spin then).
    if (woke != WAIT_OBJECT_0 + 1 || left == 0) return;
    DispatchWaitingMessages();
  }
}

}  // namespace detail

}  // namespace win
