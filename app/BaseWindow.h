// Binds a top-level window to its C++ object once, in WM_NCCREATE, and routes
// every message to the object's one HandleMessage. No exception leaves the
// window procedure: one that escapes a handler fails that message instead
// (the window's creation, or the event's work), and the program goes on.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "app/ResourceIds.h"
#include "text/CodePage.h"
#include "win/Dpi.h"
#include "win/UniqueHandle.h"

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
  // page. The class carries the program's icon at the system's large and
  // small sizes (the frame, the taskbar, Alt+Tab), each drawn for its size.
  // The window holds controls: its keys go through the dialog manager
  // (win/MessagePump.h). Place and size are figures at 96 DPI, which the
  // window scales to its own DPI (PlaceFrameForDpi). The window's own icons
  // are drawn for its DPI, and drawn anew when WM_DPICHANGED comes.
  bool CreateFrame(const char* className, DWORD style, int x, int y, int width, int height) {
    frameAt96_ = {x, y, x + width, y + height};
    style_ = style;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = text::GbkToWide(className);
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, name.c_str(), &windowClass)) {
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &BaseWindow::Procedure;
      windowClass.hInstance = instance;
      windowClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
      windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
      windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = name.c_str();
      if (!RegisterClassExW(&windowClass)) return false;
    }
    return CreateWindowExW(EX_STYLE, name.c_str(), L"", style, x, y, width, height, nullptr, nullptr,
                           instance, this) != nullptr;
  }

  // Moves the frame to its place and size of CreateFrame for `dpi`: the
  // place scaled, and the client area those figures give at 96 DPI scaled
  // within the frame of `dpi`. At 96 DPI, the figures themselves.
  void PlaceFrameForDpi(UINT dpi) {
    const SIZE outer = win::OuterSizeAtDpi(
        {frameAt96_.right - frameAt96_.left, frameAt96_.bottom - frameAt96_.top}, style_, EX_STYLE, dpi);
    SetWindowPos(window_, nullptr, win::ScaleToDpi(frameAt96_.left, dpi),
                 win::ScaleToDpi(frameAt96_.top, dpi), outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Takes the rectangle (screen coordinates) that Windows suggests with
  // WM_DPICHANGED.
  void MoveFrameTo(const RECT& suggested) {
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  // Shared: the system keeps one copy per size for the whole process, so the
  // class needs no owner for it. Null where the module holds no such icon.
  static HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TUVALEN), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                         LR_DEFAULTCOLOR | LR_SHARED));
  }

  using IconHandle = win::UniqueHandle<HICON, win::CloseWith<DestroyIcon>>;

  // The program's icon at a size of `dpi`; null where the module holds none.
  static IconHandle ProgramIconAtDpi(int widthMetric, int heightMetric, UINT dpi) {
    return IconHandle(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TUVALEN), IMAGE_ICON,
                                      win::SystemMetricAtDpi(widthMetric, dpi),
                                      win::SystemMetricAtDpi(heightMetric, dpi), LR_DEFAULTCOLOR)));
  }

  // The class's icons are drawn for the system's DPI: on a monitor of another
  // the frame and the taskbar would scale them. The window's own, for its
  // DPI, take their place; the ones they replace are destroyed once the
  // window holds the new ones.
  void ShowIconsForDpi(UINT dpi) {
    IconHandle large = ProgramIconAtDpi(SM_CXICON, SM_CYICON, dpi);
    IconHandle small = ProgramIconAtDpi(SM_CXSMICON, SM_CYSMICON, dpi);
    if (large) {
      SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.get()));
      largeIcon_ = std::move(large);
    }
    if (small) {
      SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
      smallIcon_ = std::move(small);
    }
  }

  static constexpr DWORD EX_STYLE = WS_EX_CONTROLPARENT;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Derived* self = nullptr;
    if (message == WM_NCCREATE) {
      win::ScaleFrameWithDpi(window);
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
      if ((message == WM_CREATE && result == 0) || message == WM_DPICHANGED)
        self->ShowIconsForDpi(message == WM_CREATE ? win::WindowDpi(window) : LOWORD(wParam));
    } catch (...) {
      result = FailedMessageResult(message);
    }
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_ = nullptr;
      self->largeIcon_.reset();
      self->smallIcon_.reset();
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
  IconHandle largeIcon_;  // the window's own, from its creation until its destruction
  IconHandle smallIcon_;
  RECT frameAt96_{};
  DWORD style_ = 0;
};
