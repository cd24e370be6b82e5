// The one drain of a thread's message queue, for the waits that keep a
// thread's windows alive while they wait (the download-all queue's pumping
// wait, the chunk reader's wait, the transfer thread between chunks).
#pragma once

namespace win {

// Dispatches every message waiting in the calling thread's queue, each
// through the normal translate-and-dispatch path. A quit message is not the
// drain's to act on: it is posted again, so the thread's outer message loop
// still ends on it, and the drain stops there. The quit it leaves does not
// wake the caller's next MsgWaitForMultipleObjects at once.
void DispatchWaitingMessages();

}  // namespace win
