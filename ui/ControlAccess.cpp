#include "ui/ControlAccess.h"

#include <commctrl.h>

#include <climits>

namespace controls {

std::string Text(HWND control) {
  int length = static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied =
      static_cast<int>(SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

void SetText(HWND control, std::string_view text) {
  std::string copy(text);
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int AppendEmptyRow(HWND list) { return AppendRow(list, ""); }

int AppendRow(HWND list, std::string_view firstCell) {
  std::string copy(firstCell);
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = INT_MAX;  // at the end
  item.pszText = copy.data();
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

std::string CellText(HWND list, int row, int column) {
  // The list view copies at most the buffer it is given; grow until it fits.
  for (std::size_t size = 256; size <= (1u << 20); size *= 4) {
    std::string text(size, '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(size);
    int copied = static_cast<int>(SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)));
    if (copied < static_cast<int>(size) - 1) {
      text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
      return text;
    }
  }
  return {};
}

void SetCellText(HWND list, int row, int column, std::string_view text) {
  std::string copy(text);
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = copy.data();
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace controls
