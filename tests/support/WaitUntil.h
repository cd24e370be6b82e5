// Waits, without handling any message, until `done` holds or `timeoutMs`
// has passed: for threads with no window of their own to keep answering
// (windowtest::PumpUntil is the one for a thread that owns windows).
#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  constexpr DWORD POLL_MS = 50;
  for (const ULONGLONG end = GetTickCount64() + timeoutMs; !done(); Sleep(POLL_MS))
    if (GetTickCount64() >= end) return false;
  return true;
}

}  // namespace testsupport
