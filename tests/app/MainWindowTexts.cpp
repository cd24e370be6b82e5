/*
 * Finds the screen rectangles where the main window draws its texts, so they can be read off the
 * screen. FillListRows gives the list cells to measure, so call it with the same `rows` before
 * MainWindowTextAreas. That function asks the list's header and the list for each column's
 * rectangles by message and shrinks each by a margin scaled to `dpi`. It then adds the labels, the
 * two line buttons, the page lists' first child windows and four buttons, turning each client
 * rectangle into screen coordinates.
 */
#include "MainWindowTexts.h"

#include <commctrl.h>

#include "ScreenText.h"
#include "ui/ControlAccess.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"

namespace windowtest {

namespace {

// A control's client area less the given margins, on the screen.
RECT Inside(HWND control, int left, int top, int right, int bottom) {
  // A client rectangle's left and top are 0, so the margins below count from the control's
  // corners.
  RECT client{};
  GetClientRect(control, &client);
  return ClientAreaOnScreen(
      control, {client.left + left, client.top + top, client.right - right, client.bottom - bottom});
}

}  // namespace

void FillListRows(int rows) {
  // Rows are only added here, never removed, so a list longer than `rows` keeps its extra rows
  // untouched.
  HWND list = ui::Controls().超级列表框1;
  while (controls::RowCount(list) < rows) controls::AppendEmptyRow(list);
  for (int row = 0; row < rows; ++row) {
    controls::SetCellText(list, row, COLUMN_NUMBER, std::to_string(row + 1));
    controls::SetCellText(list, row, COLUMN_PACK_ID, "1079");
    controls::SetCellText(list, row, COLUMN_PACK_NAME, "线性图标");
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_NOT_DOWNLOADED);
  }
}

std::vector<TextArea> MainWindowTextAreas(UINT dpi, int rows) {
  // MulDiv rounds pixels × dpi / 96, e.g. 6 pixels at 144 dpi gives 9.
  const auto scaled = [dpi](int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); };
  const MainControls& c = ui::Controls();
  std::vector<TextArea> areas;
  HWND list = c.超级列表框1;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  for (const ColumnHeading& heading : LIST_COLUMNS) {
    const std::string column = " of column " + std::to_string(heading.column);
    RECT item{};
    SendMessageW(header, HDM_GETITEMRECT, heading.column, reinterpret_cast<LPARAM>(&item));
    // Shrinks the header item by the scaled 3 pixels on every side.
    InflateRect(&item, -scaled(3), -scaled(3));  // off its dividers
    areas.push_back({"header" + column, ClientAreaOnScreen(header, item)});
    for (int row = 0; row < rows; ++row) {
      RECT cell{};
      // LVM_GETSUBITEMRECT takes the subitem index in `top` and the part wanted in `left`, and
      // returns the rectangle in the same RECT.
      cell.top = heading.column;
      cell.left = LVIR_LABEL;
      SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
      // Off the grid lines.
      cell.top += 1;
      cell.bottom -= 1;
      cell.left += scaled(3);
      cell.right -= scaled(3);
      areas.push_back({"row " + std::to_string(row) + column, ClientAreaOnScreen(list, cell)});
    }
  }
  areas.push_back({"标签1", Inside(c.标签1, 0, 0, 0, 0)});
  areas.push_back({"标签2", Inside(c.标签2, 0, 0, 0, 0)});
  // Right of their round marks, which are no wider than the buttons are high.
  for (HWND line : {c.单选框电信, c.单选框联通}) {
    RECT client{};
    GetClientRect(line, &client);
    // The left margin equals the client height, so a 20-pixel-high button skips a 20-pixel square
    // on its left.
    areas.push_back({"line button", Inside(line, client.bottom, 0, 0, 0)});
  }
  for (HWND combo : {c.组合框1, c.组合框2})
    areas.push_back({"page list", Inside(GetWindow(combo, GW_CHILD), 0, 0, 0, 0)});
  // Inside their frames and focus marks.
  const int margin = scaled(6);
  for (HWND button : {c.按钮1, c.按钮3, c.按钮5, c.按钮4})
    areas.push_back({"button", Inside(button, margin, margin, margin, margin)});
  return areas;
}

}  // namespace windowtest
