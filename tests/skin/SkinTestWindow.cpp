/*
 * Builds a top-level test window holding a group box with a label and an edit box inside it, plus
 * a label, a push button and a report-style list view, and lets a test show it, pump its messages
 * and read pixels back. CreateSkinTestWindow passes a Creation record through the window's
 * creation parameters. On WM_CREATE the procedure can skin the window before any child exists,
 * then makes the children and stores every handle in the caller's SkinTestWindow. The window class
 * is registered once per process, after the list-view common controls are set up.
 */
#include "SkinTestWindow.h"

#include <commctrl.h>

#include "skin/SkinAttach.h"

namespace {

// Lives on CreateSkinTestWindow's stack and is valid only because WM_CREATE is delivered inside
// CreateWindowExA, before that call returns.
struct Creation {
  bool skinFirst;
  int alpha;
  SkinTestWindow* controls;
};

HWND Child(HWND parent, const char* type, const char* text, DWORD style, int x, int y, int w, int h) {
  return CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

LRESULT CALLBACK TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* creation = static_cast<Creation*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // With skinFirst, SkinWindow runs before any child exists; otherwise this procedure never
    // skins anything.
    if (creation->skinFirst) SkinWindow(window, creation->alpha);
    SkinTestWindow& c = *creation->controls;
    c.window = window;
    c.groupBox = Child(window, "Button", "group", BS_GROUPBOX, 10, 10, 200, 120);
    // These two are children of the group box, so their positions are relative to it, not to the
    // top window.
    c.labelInGroup = Child(c.groupBox, "Static", "in", 0, 10, 30, 150, 30);
    c.editInGroup = Child(c.groupBox, "Edit", "", WS_BORDER, 10, 70, 150, 30);
    c.label = Child(window, "Static", "beside", 0, 230, 10, 150, 30);
    c.button = Child(window, "Button", "push", BS_PUSHBUTTON, 230, 60, 100, 30);
    c.list = Child(window, WC_LISTVIEWA, "", LVS_REPORT | WS_BORDER, 10, 150, 300, 100);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

SkinTestWindow CreateSkinTestWindow(bool skinFirst, int alpha) {
  // A function-local static, so initialising the controls and registering the class happen on the
  // first call only.
  static const ATOM windowClass = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA definition{};
    definition.lpfnWndProc = TestWindowProcedure;
    definition.hInstance = GetModuleHandleA(nullptr);
    // COLOR_BTNFACE + 1 is the system convention for asking for that system colour as the
    // background brush.
    definition.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    definition.lpszClassName = "SkinTestWindow";
    return RegisterClassA(&definition);
  }();
  (void)windowClass;
  SkinTestWindow controls;
  Creation creation{skinFirst, alpha, &controls};
  CreateWindowExA(0, "SkinTestWindow", "skin test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 420, 320,
                  nullptr, nullptr, GetModuleHandleA(nullptr), &creation);
  return controls;
}

void ShowAndPaint(HWND window) {
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Pumps for about half a second, draining the queue every 20 ms, so paint and other queued
  // messages are handled before any pixel is read.
  const ULONGLONG end = GetTickCount64() + 500;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  }
}

// x and y are in the window's client coordinates; GetPixel returns CLR_INVALID for a point outside
// the clipping region.
COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}
