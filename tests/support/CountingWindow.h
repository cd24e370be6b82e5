// A message-only window that counts the COUNTED_MESSAGE messages it is sent
// or posted, for the tests of the waits that dispatch messages.
#pragma once

#include <windows.h>

namespace testsupport {

inline constexpr UINT COUNTED_MESSAGE = WM_APP + 7;

class CountingWindow {
 public:
  CountingWindow();  // and the count starts again at 0
  ~CountingWindow();
  CountingWindow(const CountingWindow&) = delete;
  CountingWindow& operator=(const CountingWindow&) = delete;

  HWND Handle() const { return window_; }
  static int Count() { return count_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_;
  static inline int count_ = 0;
};

}  // namespace testsupport
