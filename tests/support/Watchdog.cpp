/*
 * A thread started at construction waits up to timeoutMs on a manual-reset event and calls
 * onTimeout only when that wait times out; the destructor sets the event, then joins the thread.
 */
#include "support/Watchdog.h"

#include <utility>

namespace testsupport {

Watchdog::Watchdog(DWORD timeoutMs, std::function<void()> onTimeout)
    : timeoutMs_(timeoutMs),
      onTimeout_(std::move(onTimeout)),
      stopped_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  thread_.reset(CreateThread(nullptr, 0, Watch, this, 0, nullptr));
}

Watchdog::~Watchdog() {
  if (!thread_) return;
  SetEvent(stopped_.get());
  // Joining first keeps Watch from reading members that are being destroyed.
  WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI Watchdog::Watch(void* self) {
  const auto& watchdog = *static_cast<const Watchdog*>(self);
  if (WaitForSingleObject(watchdog.stopped_.get(), watchdog.timeoutMs_) == WAIT_TIMEOUT)
    watchdog.onTimeout_();
  return 0;
}

}  // namespace testsupport
