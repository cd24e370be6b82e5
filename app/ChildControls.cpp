#include "app/ChildControls.h"

#include <commctrl.h>

#include "text/CodePage.h"

namespace {

// The face of the Chinese system's dialog texts.
constexpr const char* DIALOG_FONT_FACE = "宋体";

}  // namespace

HWND CreateChild(HWND parent, const char* className, const char* caption, DWORD style, int id, int x, int y,
                 int width, int height, DWORD exStyle) {
  HWND control =
      CreateWindowExW(exStyle, text::GbkToWide(className).c_str(), text::GbkToWide(caption).c_str(),
                      WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return control;
}

HFONT DialogFont(int pixelSize) {
  static HFONT fonts[32] = {};
  if (pixelSize < 1 || pixelSize >= 32) pixelSize = 12;
  if (!fonts[pixelSize]) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      face = metrics.lfMessageFont;
    face.lfHeight = -pixelSize;
    face.lfWidth = 0;
    face.lfCharSet = GB2312_CHARSET;
    lstrcpynW(face.lfFaceName, text::GbkToWide(DIALOG_FONT_FACE).c_str(), LF_FACESIZE);
    fonts[pixelSize] = CreateFontIndirectW(&face);
    if (!fonts[pixelSize]) fonts[pixelSize] = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return fonts[pixelSize];
}

namespace {

constexpr UINT_PTR FORWARD_SUBCLASS_ID = 1;

LRESULT CALLBACK ForwardProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR target) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return SendMessageW(reinterpret_cast<HWND>(target), message, wParam, lParam);
    case WM_ERASEBKGND: {
      // A group box paints only its frame and caption; its inside gets the
      // background the target gives its static controls.
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(reinterpret_cast<HWND>(target), WM_CTLCOLORSTATIC,
                                                           wParam, reinterpret_cast<LPARAM>(window)));
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, ForwardProcedure, FORWARD_SUBCLASS_ID);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void ForwardNotifications(HWND groupBox, HWND target) {
  SetWindowSubclass(groupBox, ForwardProcedure, FORWARD_SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(target));
}
