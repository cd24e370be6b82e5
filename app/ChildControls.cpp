#include "app/ChildControls.h"

#include <commctrl.h>

#include "text/CodePage.h"
#include "win/Dpi.h"

namespace {

// The face of the Chinese system's dialog texts.
constexpr const char* DIALOG_FONT_FACE = "宋体";
constexpr int DIALOG_FONT_SIZE = 12;  // pixels at 96 DPI
// The sizes kept, 1 to 127 pixels: the dialog font up to ten times its
// size at 96 DPI.
constexpr int LARGEST_FONT = 127;
// Below this size the face is drawn without smoothing. There the strokes of
// its digits are thinner than a pixel, and smoothed they came out grey: the
// page lists' numbers, dark on the light field, had a contrast of about 2:1
// (measured under Wine). The Chinese system's own 宋体 draws its small sizes
// unsmoothed, from its bitmaps, too.
constexpr int SMOOTHED_FROM = 15;

RECT Scaled(ControlPlace place, UINT dpi) {
  const int x = win::ScaleToDpi(place.x, dpi), y = win::ScaleToDpi(place.y, dpi);
  return {x, y, x + win::ScaleToDpi(place.width, dpi), y + win::ScaleToDpi(place.height, dpi)};
}

}  // namespace

HWND CreateChild(HWND parent, const char* className, const char* caption, DWORD style, int id,
                 ControlPlace place, UINT dpi, DWORD exStyle) {
  const RECT at = Scaled(place, dpi);
  HWND control = CreateWindowExW(
      exStyle, text::GbkToWide(className).c_str(), text::GbkToWide(caption).c_str(),
      WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left, at.bottom - at.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFontAtDpi(dpi)), FALSE);
  return control;
}

void PlaceChild(HWND control, ControlPlace place, UINT dpi) {
  const RECT at = Scaled(place, dpi);
  SetWindowPos(control, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT DialogFont(int pixelSize) {
  static HFONT fonts[LARGEST_FONT + 1] = {};
  if (pixelSize < 1) pixelSize = DIALOG_FONT_SIZE;
  if (pixelSize > LARGEST_FONT) pixelSize = LARGEST_FONT;
  if (!fonts[pixelSize]) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      face = metrics.lfMessageFont;
    face.lfHeight = -pixelSize;
    face.lfWidth = 0;
    face.lfCharSet = GB2312_CHARSET;
    if (pixelSize < SMOOTHED_FROM) face.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynW(face.lfFaceName, text::GbkToWide(DIALOG_FONT_FACE).c_str(), LF_FACESIZE);
    fonts[pixelSize] = CreateFontIndirectW(&face);
    if (!fonts[pixelSize]) fonts[pixelSize] = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return fonts[pixelSize];
}

HFONT DialogFontAtDpi(UINT dpi) { return DialogFont(win::ScaleToDpi(DIALOG_FONT_SIZE, dpi)); }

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
