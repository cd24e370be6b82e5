#include "download/TaskbarProgress.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <atomic>

#include "download/ButtonProgress.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/MainControls.h"

namespace {

using download::ButtonShow;
using download::ButtonState;
using Microsoft::WRL::ComPtr;

// The button and the outermost run. Main thread only.
struct Button {
  ComPtr<ITaskbarList3> list;  // once the shell made the button
  HWND window = nullptr;       // whose button it is
  ButtonShow shown;            // what the list was last told
  bool runs = false;
  int count = 0;
  int ended = 0;
  PackTicket current;       // the run's current transfer
  int currentPercent = -1;  // its last percent seen: kept once its binding went to a later transfer
  bool gaveUp = false;      // a pack of the run did not complete
  bool errorLeft = false;   // the error state of the last run, until the window comes to the front
};

Button g_button;
// Read by the transfer thread: whether its reports need a refresh, and
// whether one is queued already.
std::atomic<bool> g_hasList{false};
std::atomic<bool> g_refreshQueued{false};

UINT ButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

TBPFLAG FlagOf(ButtonState state) {
  switch (state) {
    case ButtonState::NORMAL:
      return TBPF_NORMAL;
    case ButtonState::PAUSED:
      return TBPF_PAUSED;
    case ButtonState::IN_ERROR:
      return TBPF_ERROR;
    case ButtonState::NO_PROGRESS:
      break;
  }
  return TBPF_NOPROGRESS;
}

// Brings the button up to date with the facts as they are now.
void Show() {
  Button& b = g_button;
  const PackTicket other = LatestRunningTransfer();
  // A single download shown after the run replaces the error state it left.
  if (!b.runs && other.slot >= 0) b.errorLeft = false;
  if (!b.list) return;

  download::DownloadFacts facts;
  if (b.runs) {
    // A transfer that has ended may give its binding to the next one (a
    // single download, a nested run's) before the run sees the end.
    b.currentPercent = std::max(b.currentPercent, PackTransferPercent(b.current));
    facts.runCount = b.count;
    facts.runEnded = b.ended;
    facts.runPercent = b.currentPercent;
  }
  facts.paused = g_paused == 1;
  if (other.slot >= 0) facts.otherPercent = std::max(PackTransferPercent(other), 0);
  facts.runGaveUp = b.errorLeft;
  const ButtonShow next = download::WhatTheButtonShows(facts);
  if (next == b.shown) return;
  if (next.state != b.shown.state) b.list->SetProgressState(b.window, FlagOf(next.state));
  // A state with progress always has a total, which nothing has: a button
  // that showed nothing gets its value too.
  if (next.state != ButtonState::NO_PROGRESS &&
      (next.completed != b.shown.completed || next.total != b.shown.total))
    b.list->SetProgressValue(b.window, next.completed, next.total);
  b.shown = next;
}

// Whether a window of the program (of this, its only window thread) is in
// front.
bool ProgramInFront() {
  HWND front = GetForegroundWindow();
  return front && GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId();
}

}  // namespace

bool IsTaskbarButtonCreated(UINT message) { return message != 0 && message == ButtonCreatedMessage(); }

void AcceptTaskbarButtonCreated(HWND window) {
  if (const UINT message = ButtonCreatedMessage())
    ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

void TaskbarButtonCreated(HWND window) {
  // The shell may have restarted: the button is a new one, which shows
  // nothing yet, and so is the list.
  Button& b = g_button;
  g_hasList = false;
  b.list.Reset();
  b.shown = {};
  ComPtr<ITaskbarList3> list;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&list))) ||
      FAILED(list->HrInit()))
    return;
  b.list = std::move(list);
  b.window = window;
  g_hasList = true;
  Show();
}

void TaskbarPauseToggled() { Show(); }

void TaskbarWindowActivated() {
  if (!g_button.errorLeft) return;
  g_button.errorLeft = false;
  Show();
}

void TaskbarTransferReported() noexcept {
  if (!g_hasList.load() || g_refreshQueued.exchange(true)) return;
  try {
    controls::PostToMainThread([] {
      g_refreshQueued = false;
      Show();
    });
  } catch (...) {
    g_refreshQueued = false;  // the next report tries again
  }
}

RunOnTaskbar::RunOnTaskbar(int count) {
  Button& b = g_button;
  if (count <= 0 || b.runs) return;
  shows_ = true;
  b.runs = true;
  b.count = count;
  b.ended = 0;
  b.current = {};
  b.currentPercent = -1;
  b.gaveUp = false;
  b.errorLeft = false;
  Show();
}

RunOnTaskbar::~RunOnTaskbar() {
  if (!shows_) return;
  Button& b = g_button;
  b.runs = false;
  b.current = {};
  b.currentPercent = -1;
  b.errorLeft = b.gaveUp;
  Show();
  if (ProgramInFront()) return;
  // Until the window comes to the front.
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = ui::MainWindowHandle();
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  if (flash.hwnd) FlashWindowEx(&flash);
}

void RunOnTaskbar::PackStarted(const PackTicket& ticket) {
  if (!shows_) return;
  g_button.current = ticket;
  g_button.currentPercent = -1;
  Show();
}

void RunOnTaskbar::PackEnded(bool completed) {
  if (!shows_) return;
  Button& b = g_button;
  ++b.ended;
  if (!completed) b.gaveUp = true;
  b.current = {};
  b.currentPercent = -1;
  Show();
}
