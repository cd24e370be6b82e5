#include "support/CountingWindow.h"

namespace testsupport {

CountingWindow::CountingWindow() {
  static const ATOM registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TestCountingWindow";
    return RegisterClassA(&windowClass);
  }();
  static_cast<void>(registered);
  window_ = CreateWindowExA(0, "TestCountingWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  count_ = 0;
}

CountingWindow::~CountingWindow() { DestroyWindow(window_); }

LRESULT CALLBACK CountingWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == COUNTED_MESSAGE) {
    ++count_;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace testsupport
