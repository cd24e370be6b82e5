#include "app/AboutWindow.h"

#include <vector>

#include "app/ChildControls.h"
#include "app/ControlIds.h"
#include "skin/SkinAttach.h"
#include "win/Dpi.h"
#include "win/MessagePump.h"

namespace {

// Where the two controls sit at 96 DPI; the picture at its natural size.
constexpr ControlPlace PICTURE_PLACE{24, 16, 200, 200};
constexpr ControlPlace LABEL_PLACE{24, 224, 208, 56};

struct EnabledWindows {
  std::vector<HWND> windows;
  bool complete = true;
};

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM found) {
  auto* enabled = reinterpret_cast<EnabledWindows*>(found);
  try {
    if (IsWindowEnabled(window) && IsWindowVisible(window)) enabled->windows.push_back(window);
    return TRUE;
  } catch (...) {
    enabled->complete = false;  // no exception crosses the system's enumeration
    return FALSE;
  }
}

}  // namespace

void AboutWindow::ShowModal() {
  // No owner window, so the thread's other top-level windows are disabled by
  // hand for as long as the box is open.
  EnabledWindows enabled;
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&enabled));
  // A box that could not hold the other windows back is not shown.
  if (!enabled.complete) return;
  const std::vector<HWND>& disabled = enabled.windows;
  HWND focus = GetFocus();  // handed back when the box closes
  if (!CreateFrame(CLASS_NAME, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 50, 50, 248, 304)) return;
  for (HWND window : disabled) EnableWindow(window, FALSE);
  ShowWindow(Window(), SW_SHOW);
  UpdateWindow(Window());

  MSG message;
  while (!closed_) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // leave the quit for the outer loop
      break;
    }
    if (got < 0) break;
    win::DeliverMessage(message);
  }
  for (HWND window : disabled)
    if (IsWindow(window)) EnableWindow(window, TRUE);
  if (Window()) DestroyWindow(Window());
  if (focus && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus) &&
      GetAncestor(focus, GA_ROOT) == GetActiveWindow())
    SetFocus(focus);
}

void AboutWindow::LoadPictureForDpi() {
  picture_ =
      LoadPicture(win::ScaleToDpi(PICTURE_PLACE.width, dpi_), win::ScaleToDpi(PICTURE_PLACE.height, dpi_));
}

LRESULT AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SkinWindow(Window());
      dpi_ = win::WindowDpi(Window());
      PlaceFrameForDpi(dpi_);
      CreateChild(Window(), "STATIC", "", SS_OWNERDRAW, ID_关于图片框1, PICTURE_PLACE, dpi_);
      CreateChild(Window(), "STATIC", "Quorvale\r\n\r\nTuvalen下载器", SS_LEFT, ID_关于标签1, LABEL_PLACE,
                  dpi_);
      LoadPictureForDpi();
      return 0;
    case WM_DPICHANGED: {
      MoveFrameTo(*reinterpret_cast<const RECT*>(lParam));
      dpi_ = LOWORD(wParam);
      PlaceChild(GetDlgItem(Window(), ID_关于图片框1), PICTURE_PLACE, dpi_);
      HWND label = GetDlgItem(Window(), ID_关于标签1);
      PlaceChild(label, LABEL_PLACE, dpi_);
      SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFontAtDpi(dpi_)), FALSE);
      LoadPictureForDpi();
      RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return 0;
    }
    case WM_DRAWITEM:
      DrawPictureBox(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), picture_);
      return TRUE;
    case WM_COMMAND:
      // Enter and Esc, from the dialog manager.
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) break;
      closed_ = true;
      return 0;
    case WM_CLOSE:
      // ShowModal destroys the box once the other windows are enabled again,
      // so the activation goes back to them and not to another program.
      closed_ = true;
      // Wakes the loop also when the close was sent from another thread.
      PostMessageW(Window(), WM_NULL, 0, 0);
      return 0;
    case WM_DESTROY:
      closed_ = true;
      return 0;
  }
  return DefWindowProcW(Window(), message, wParam, lParam);
}
