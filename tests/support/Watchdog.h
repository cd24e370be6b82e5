// Ends a wait that would last for ever: when the watchdog still lives
// `timeoutMs` after it was made, its thread runs `onTimeout` (which ends the
// test program, or the loop that waits), so a fault fails the run instead of
// stalling it.
#pragma once

#include <windows.h>

#include <functional>

#include "win/UniqueHandle.h"

namespace testsupport {

class Watchdog {
 public:
  Watchdog(DWORD timeoutMs, std::function<void()> onTimeout);
  // Stops watching and waits for the watching thread.
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static DWORD WINAPI Watch(void* self);
  const DWORD timeoutMs_;
  const std::function<void()> onTimeout_;
  win::KernelHandle stopped_;
  win::KernelHandle thread_;
};

}  // namespace testsupport
