// The downloads on the program's taskbar button, seen from outside the
// window: a download-all run's progress (paused in yellow while the pause
// toggle holds it), a single download's percent outside a run, the error
// state after a run that gave up a pack, and a flashing button when a run
// ends while the program is not in front.
//
// How it works: the shell sends the main window the registered message
// "TaskbarButtonCreated" once the button exists (and again whenever the shell
// restarts); only then is the taskbar list (ITaskbarList3, COM in the main
// thread's apartment) made, and the current state shown on it. What the
// button shows is worked out from one set of facts (ButtonProgress.h): the
// outermost run's count and ended packs and its current transfer's percent
// (kept here, by the run's RunOnTaskbar), the pause flag, the latest
// transfer outside the run (TransferSlots.h). The state is shown anew when a
// fact changes, and the taskbar list is called only for what differs from
// what it shows. A transfer's report comes on the transfer thread, which
// queues one refresh for the main thread (ControlAccess.h) when none waits.
//
// Measured under Wine 8.0: the message never comes, and the taskbar list
// takes every call (S_OK) and shows nothing. Main thread, but for
// TaskbarTransferReported.
#pragma once

#include <windows.h>

#include "download/TransferSlots.h"

// True for the registered "TaskbarButtonCreated" message.
bool IsTaskbarButtonCreated(UINT message);
// Lets that message reach `window` also when the program runs with more
// rights than the shell that sends it. At the window's creation.
void AcceptTaskbarButtonCreated(HWND window);
// The window's answer to the message: a fresh taskbar list for the button of
// `window`, with the current state shown on it.
void TaskbarButtonCreated(HWND window);

// The pause toggle has changed g_paused.
void TaskbarPauseToggled();
// The window came to the front: an error state left by a run is cleared.
void TaskbarWindowActivated();
// A transfer reported (any thread): the button is brought up to date soon,
// on the main thread. Throws nothing.
void TaskbarTransferReported() noexcept;

// One download-all run on the button, for the run's lifetime. Only the
// outermost of nested runs shows (a second run started inside the first's
// waits changes nothing); a run of no packs shows nothing. Its end shows
// nothing, or the error state when a pack of it did not complete, and
// flashes the button until the window is brought forward when the program is
// not in front.
class RunOnTaskbar {
 public:
  explicit RunOnTaskbar(int count);
  ~RunOnTaskbar();
  RunOnTaskbar(const RunOnTaskbar&) = delete;
  RunOnTaskbar& operator=(const RunOnTaskbar&) = delete;

  // The run's current pack is downloading, on this ticket's transfer.
  void PackStarted(const PackTicket& ticket);
  // The run is done with its current pack: it completed ("下载完成"), or was
  // given up.
  void PackEnded(bool completed);

 private:
  bool shows_ = false;  // the outermost run
};
