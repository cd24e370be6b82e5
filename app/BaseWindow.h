// Binds a top-level window to its C++ object once, in WM_NCCREATE, and routes
// every message to the object's one HandleMessage. No exception leaves the
// window procedure: one that escapes a handler fails that message instead
// (the window's creation, or the event's work), and the program goes on.
#pragma once

#include <windows.h>

#include <string>

#include "text/CodePage.h"

template <typename Derived>
class BaseWindow {
 public:
  HWND Window() const { return window_; }

 protected:
  BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;
  ~BaseWindow() = default;

  // Registers the class on first use and creates the window with its outer
  // frame at (x, y) and of the given size. The class is a wide one, so the
  // window's texts and messages are UTF-16 whatever the system's ANSI code
  // page. The window holds controls: its keys go through the dialog manager
  // (win/MessagePump.h).
  bool CreateFrame(const char* className, DWORD style, int x, int y, int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = text::GbkToWide(className);
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, name.c_str(), &windowClass)) {
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &BaseWindow::Procedure;
      windowClass.hInstance = instance;
      windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = name.c_str();
      if (!RegisterClassExW(&windowClass)) return false;
    }
    return CreateWindowExW(WS_EX_CONTROLPARENT, name.c_str(), L"", style, x, y, width, height, nullptr,
                           nullptr, instance, this) != nullptr;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Derived* self = nullptr;
    if (message == WM_NCCREATE) {
      self = static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    } else {
      self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
      result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
      result = FailedMessageResult(message);
    }
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_ = nullptr;
    }
    return result;
  }

  // What a message whose handler failed answers: a creation fails, any other
  // message counts as handled.
  static LRESULT FailedMessageResult(UINT message) {
    if (message == WM_NCCREATE) return FALSE;
    if (message == WM_CREATE) return -1;
    return 0;
  }

  HWND window_ = nullptr;
};
