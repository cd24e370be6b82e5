#include "win/MessagePump.h"

namespace win {

namespace {

bool IsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The top-level window whose dialog manager handles the keys of `window`, or
// null when that window holds no controls.
HWND ControlHolder(HWND window) {
  if (!window) return nullptr;
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root || !(GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) return nullptr;
  return root;
}

}  // namespace

void DeliverMessage(const MSG& message) {
  if (IsKey(message.message)) {
    MSG key = message;  // the dialog manager takes a writable message
    if (HWND holder = ControlHolder(key.hwnd); holder && IsDialogMessageW(holder, &key)) return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      DeliverMessage(message);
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

void PauseDispatching(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    // Ended by its time, or the wait failed: it must not spin then.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT) !=
        WAIT_OBJECT_0)
      return;
    DispatchWaitingMessages();
  }
}

}  // namespace win
