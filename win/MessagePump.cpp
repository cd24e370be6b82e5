#include "win/MessagePump.h"

#include <windows.h>

namespace win {

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    PostQuitMessage(static_cast<int>(message.wParam));
    // A quit comes only once no posted message waits. Posting it again marks
    // the queue as changed, which would end the caller's next wait at once
    // (and so make it spin); looking at it without taking it marks it seen.
    // A message posted in between is drained first.
    if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT) return;
  }
}

}  // namespace win
