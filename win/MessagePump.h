// How every loop of the program hands a message on, and the one drain of a
// thread's message queue for the waits that keep a thread's windows alive
// while they wait (the download-all queue's pumping wait, the chunk reader's
// wait, the transfer thread between chunks).
//
// Keys go through the dialog manager for a window that holds controls, so
// Tab, the arrow keys, Enter and Esc work the same in the message loop, in a
// modal loop and inside any of those waits.
#pragma once

#include <windows.h>

namespace win {

// Hands one message on as every loop of the program does: a key for a window
// inside a top-level window that holds controls (one with
// WS_EX_CONTROLPARENT) goes to that window's dialog manager first; anything
// the dialog manager does not take is translated and dispatched.
void DeliverMessage(const MSG& message);

// Dispatches every message waiting in the calling thread's queue, each
// through DeliverMessage. A quit message is not the drain's to act on: it is
// posted again, so the thread's outer message loop still ends on it, and the
// drain stops there. The quit it leaves does not wake the caller's next
// MsgWaitForMultipleObjects at once.
void DispatchWaitingMessages();

// Waits `ms` milliseconds, dispatching the calling thread's messages through
// the drain meanwhile (a thread's pause that must not leave its queue
// unserved: the transfer thread before it asks again).
void PauseDispatching(DWORD ms);

}  // namespace win
