// Helpers for tests that drive the real windows in-process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "win/UniqueHandle.h"

namespace windowtest {

// Dispatches this thread's messages until `done` is true or `timeoutMs` has
// passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Runs `work` on a new thread; Join waits at most `timeoutMs`, and so does
// the destructor before it lets the thread go.
class Helper {
 public:
  explicit Helper(std::function<void()> work);
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  bool Join(DWORD timeoutMs = 10000);

 private:
  static DWORD WINAPI Run(void* self);
  std::function<void()> work_;
  win::KernelHandle thread_;
};

// The first visible top-level window of `className` (optionally of a process).
HWND FindTopLevel(const char* className, DWORD processId = 0);
// Waits up to `timeoutMs` for such a window.
HWND WaitForTopLevel(const char* className, DWORD timeoutMs, DWORD processId = 0);

// Makes `row` of a list view its only selected (and focused) row.
void SelectOnly(HWND list, int row);

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child);
// Texts read back through the wide messages, as UTF-16: the same characters
// whatever the system's ANSI code page.
std::wstring WindowText(HWND window);
std::wstring CellText(HWND list, int row, int column);
std::string ClassName(HWND window);  // class names are ASCII

}  // namespace windowtest
