#include "win/RunWithin.h"

#include "win/MessagePump.h"

namespace win {

WorkPlaces::Place WorkPlaces::Take(const std::string& server) {
  const std::lock_guard hold(lock_);
  const auto held = held_.find(server);
  if (heldInAll_ >= total_ || (held == held_.end() ? 0 : held->second) >= perServer_) return {};
  ++held_[server];
  ++heldInAll_;
  return Place(this, server);
}

void WorkPlaces::GiveBack(const std::string& server) noexcept {
  const std::lock_guard hold(lock_);
  const auto held = held_.find(server);
  if (held == held_.end()) return;
  if (--held->second == 0) held_.erase(held);
  --heldInAll_;
}

int WorkPlaces::Held() const {
  const std::lock_guard hold(lock_);
  return heldInAll_;
}

int WorkPlaces::HeldBy(const std::string& server) const {
  const std::lock_guard hold(lock_);
  const auto held = held_.find(server);
  return held == held_.end() ? 0 : held->second;
}

namespace detail {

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
