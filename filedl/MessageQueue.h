// The download threads keep their own message queues served while they work.
#pragma once

#include <windows.h>

namespace filedl {

// Dispatches every message waiting in the calling thread's queue.
inline void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace filedl
