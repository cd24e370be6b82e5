/*
 * Test helpers for in-process windows: PumpUntil dispatches this thread's messages while polling a
 * condition, and Helper runs work on a second thread, so a test can keep pumping while it polls
 * Join(0). The other functions find visible top-level windows and read or set control state.
 */
#include "WindowTestSupport.h"

#include <commctrl.h>

namespace windowtest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // With no handles, this only sleeps up to 10 ms or until input reaches the queue, so the
    // condition is polled without spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

Helper::Helper(std::function<void()> work) : work_(std::move(work)) {
  // The thread is handed this, so the Helper must outlive its work; the destructor waits at most
  // 10 s.
  thread_.reset(CreateThread(nullptr, 0, &Helper::Run, this, 0, nullptr));
}

Helper::~Helper() {
  if (thread_) WaitForSingleObject(thread_.get(), 10000);
}

bool Helper::Join(DWORD timeoutMs) {
  // False when the thread was never created or is still running; a timeout of 0 just polls.
  return thread_ && WaitForSingleObject(thread_.get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI Helper::Run(void* self) {
  static_cast<Helper*>(self)->work_();
  return 0;
}

namespace {
struct Search {
  const char* className;
  DWORD processId;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (!IsWindowVisible(window) || ClassName(window) != search->className) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // A processId of 0 accepts any process; returning FALSE stops EnumWindows at the first match.
  if (search->processId && owner != search->processId) return TRUE;
  search->found = window;
  return FALSE;
}
}  // namespace

HWND FindTopLevel(const char* className, DWORD processId) {
  Search search{className, processId, nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForTopLevel(const char* className, DWORD timeoutMs, DWORD processId) {
  ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND found = FindTopLevel(className, processId)) return found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(20);
  }
}

void SelectOnly(HWND list, int row) {
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // Index -1 applies the state to every item, and state 0 under the selected mask clears each
  // selection.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW select{};
  select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  select.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&select));
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // A RECT is two POINTs, so mapping two points converts both corners from screen to the parent's
  // client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

}  // namespace windowtest
