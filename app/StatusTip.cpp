#include "app/StatusTip.h"

#include <commctrl.h>

#include <string>

#include "app/ChildControls.h"
#include "win/Dpi.h"

namespace {

constexpr UINT_PTR LINE_SUBCLASS_ID = 0x5A7;
// The widest the tip grows before it wraps, in pixels at 96 DPI.
constexpr int TIP_WIDTH = 320;

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Whether `text` wraps past the bottom of `line`, laid out as the static
// control lays it out: its font, its width, broken at words.
bool RunsPast(HWND line, const std::wstring& text) {
  RECT client{};
  GetClientRect(line, &client);
  HDC dc = GetDC(line);
  if (!dc) return false;
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
  RECT needed = client;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(line, dc);
  return needed.bottom > client.bottom || needed.right > client.right;
}

}  // namespace

StatusTip::StatusTip(HWND owner, HWND line, UINT dpi) : line_(line) {
  tip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr));
  if (!tip_) return;
  // The tip follows the mouse over the line by itself (TTF_SUBCLASS).
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(line_);
  tool.uId = reinterpret_cast<UINT_PTR>(line_);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SetWindowSubclass(line_, LineProcedure, LINE_SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(this));
  SetDpi(dpi);  // and the tip's first text
}

StatusTip::~StatusTip() {
  if (!tip_) return;
  RemoveWindowSubclass(line_, LineProcedure, LINE_SUBCLASS_ID);
  // An owned window goes before its owner: closing the main window may have
  // destroyed the tip already.
  if (!IsWindow(tip_.get())) static_cast<void>(tip_.release());
}

void StatusTip::SetDpi(UINT dpi) {
  if (!tip_) return;
  SendMessageW(tip_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(DialogFontAtDpi(dpi)), FALSE);
  SendMessageW(tip_.get(), TTM_SETMAXTIPWIDTH, 0, win::ScaleToDpi(TIP_WIDTH, dpi));
  Refresh();
}

void StatusTip::Refresh() {
  std::wstring text = TextOf(line_);
  if (!RunsPast(line_, text)) text.clear();
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = GetParent(line_);
  tool.uId = reinterpret_cast<UINT_PTR>(line_);
  tool.lpszText = text.data();
  SendMessageW(tip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK StatusTip::LineProcedure(HWND line, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) {
  switch (message) {
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_SIZE: {
      const LRESULT result = DefSubclassProc(line, message, wParam, lParam);
      reinterpret_cast<StatusTip*>(self)->Refresh();
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(line, LineProcedure, LINE_SUBCLASS_ID);
      break;
  }
  return DefSubclassProc(line, message, wParam, lParam);
}
