/*
 * Reads and writes control and list-view cell texts as GBK, converting to and from UTF-16 and
 * sending the wide messages. List drawing can be held with WM_SETREDRAW and released later by a
 * one-shot timer. A window property marks a list whose timer is due, so repeated requests within
 * the delay set only one timer.
 */
#include "ui/ControlAccess.h"

#include <commctrl.h>

#include <climits>

#include "text/CodePage.h"

namespace controls {

namespace {

constexpr UINT_PTR REDRAW_TIMER_ID = 0x7475;
// Set on the list while its timer is due.
constexpr const wchar_t* REDRAW_PENDING = L"TuvalenRedrawPending";

// The timer is killed so that it fires once. The mark is removed so the next DrawListSoon can set
// a new timer. Then drawing is turned back on and the whole list is invalidated, so it is painted
// anew.
void CALLBACK RedrawList(HWND list, UINT, UINT_PTR id, DWORD) {
  KillTimer(list, id);
  RemovePropW(list, REDRAW_PENDING);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

std::string Text(HWND control) {
  int length = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return {};
  // One extra unit holds the terminating null that WM_GETTEXT writes. The string is then cut to
  // the count actually copied, which can be less than the announced length.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied =
      static_cast<int>(SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text::WideToGbk(text);
}

void SetText(HWND control, std::string_view text) {
  const std::wstring wide = text::GbkToWide(text);
  SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int AppendEmptyRow(HWND list) { return AppendRow(list, ""); }

int AppendRow(HWND list, std::string_view firstCell) {
  std::wstring wide = text::GbkToWide(firstCell);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = INT_MAX;  // at the end
  item.pszText = wide.data();
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

std::string CellText(HWND list, int row, int column) {
  // The list view copies at most the buffer it is given; grow until it fits.
  for (std::size_t size = 256; size <= (1u << 20); size *= 4) {
    std::wstring text(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(size);
    int copied = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // Only a copy shorter than size minus one proves that the whole cell fit. At 256, a copy of
    // 255 characters may have been cut, so 1024 is tried next, and so on up to 2^20.
    if (copied < static_cast<int>(size) - 1) {
      text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
      return text::WideToGbk(text);
    }
  }
  return {};
}

void SetCellText(HWND list, int row, int column, std::string_view text) {
  std::wstring wide = text::GbkToWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Within this file, only RedrawList turns drawing on again.
void HoldListDrawing(HWND list) { SendMessageW(list, WM_SETREDRAW, FALSE, 0); }

void DrawListSoon(HWND list) {
  if (GetPropW(list, REDRAW_PENDING)) return;  // drawn when the timer that is due fires
  if (SetTimer(list, REDRAW_TIMER_ID, REDRAW_DELAY_MS, RedrawList))
    SetPropW(list, REDRAW_PENDING, reinterpret_cast<HANDLE>(1));
  else
    RedrawList(list, WM_TIMER, REDRAW_TIMER_ID, 0);  // no timer to be had: draw now
}

}  // namespace controls
