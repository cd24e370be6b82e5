#include "app/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "app/AboutWindow.h"
#include "app/ChildControls.h"
#include "app/ControlIds.h"
#include "app/ProgramExit.h"
#include "app/ScreenReaderNames.h"
#include "catalogue/CollectCatalogue.h"
#include "download/DownloadCommands.h"
#include "download/DownloadWaits.h"
#include "download/KeepAwake.h"
#include "download/TaskbarProgress.h"
#include "site/SiteAddresses.h"
#include "skin/SkinAttach.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "ui/PrivateMessages.h"
#include "win/Dpi.h"

namespace {

// Where each control sits at 96 DPI, in its parent's client area: the
// window's for the list and the group box, the group box's for the controls
// inside it. A page list is made taller than it shows closed, with room for
// its list; closed it is 20 pixels high.
struct Placement {
  int id;
  bool inGroup;
  ControlPlace place;
};
constexpr int PAGE_LIST_HEIGHT = 220;
constexpr int PAGE_LIST_CLOSED_HEIGHT = 20;
constexpr Placement PLACES[] = {
    {ID_超级列表框1, false, {8, 8, 560, 456}},
    {ID_分组框1, false, {576, 0, 136, 464}},
    {ID_标签1, true, {16, 16, 72, 16}},
    {ID_单选框电信, true, {16, 40, 88, 20}},
    {ID_单选框联通, true, {16, 64, 88, 20}},
    {ID_组合框1, true, {8, 104, 56, PAGE_LIST_HEIGHT}},
    {ID_组合框2, true, {72, 104, 56, PAGE_LIST_HEIGHT}},
    {ID_按钮1, true, {8, 136, 120, 32}},
    {ID_标签2, true, {8, 192, 120, 24}},
    {ID_按钮3, true, {8, 224, 120, 32}},
    {ID_按钮5, true, {8, 264, 120, 32}},
    {ID_按钮4, true, {8, 304, 120, 32}},
    {ID_图片框1, true, {16, 344, 104, 104}},
};

constexpr ControlPlace PlaceOf(int id) {
  for (const Placement& placement : PLACES)
    if (placement.id == id) return placement.place;
  return {};
}

int ClosedHeight(HWND combo) {
  RECT closed{};
  GetWindowRect(combo, &closed);
  return closed.bottom - closed.top;
}

// The closed height of a drop-down combo box follows its font, then its
// selection field: take the dialog font's face at the largest size that
// keeps the box 20 pixels high (at 96 DPI, scaled), then the field's height
// that makes it so. The two boxes are alike, so only the first is tried
// (each try lays a box out anew) and the second takes what was found.
void SizePageCombos(HWND first, HWND second, UINT dpi) {
  const auto scaled = [dpi](int pixels) { return win::ScaleToDpi(pixels, dpi); };
  const int closedHeight = scaled(PAGE_LIST_CLOSED_HEIGHT);
  HFONT font = nullptr;
  for (int size = scaled(12); size >= scaled(9); --size) {
    font = DialogFont(size);
    SendMessageW(first, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (ClosedHeight(first) <= closedHeight) break;
  }
  SendMessageW(second, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  const LRESULT field = SendMessageW(first, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  // From 4 below the field's own height up, at most 6 above it.
  const int highest = static_cast<int>(field) + scaled(6);
  int height = std::max(static_cast<int>(field) - scaled(4), 1);
  SendMessageW(first, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  while (ClosedHeight(first) < closedHeight && height < highest)
    SendMessageW(first, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ++height);
  SendMessageW(second, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
}

}  // namespace

bool MainWindow::Create(int showCommand) {
  if (!CreateFrame(CLASS_NAME, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 50,
                   50, 726, 504))
    return false;
  // The focus shows from the start, not only once a key has been pressed
  // (where the system hides it until then).
  SendMessageW(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  ShowWindow(Window(), showCommand);
  UpdateWindow(Window());
  return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsTaskbarButtonCreated(message)) {
    TaskbarButtonCreated(Window());
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      ui::RegisterMainWindow(Window());
      SkinWindow(Window());  // the skin comes first, before the controls
      dpi_ = win::WindowDpi(Window());
      PlaceFrameForDpi(dpi_);
      ui::RegisterMainControls(CreateControls());
      names_.emplace(ui::Controls());
      statusTip_.emplace(Window(), ui::Controls().标签2, dpi_);
      FillPageLists();
      AcceptTaskbarButtonCreated(Window());
      created_ = true;
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) OnCommand(LOWORD(wParam));
      if (HIWORD(wParam) == CBN_KILLFOCUS) LeavePageList(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE)
        RememberFocus();
      else
        TaskbarWindowActivated();
      break;  // an activation focuses the window itself, which hands the focus on
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case DM_GETDEFID:
      return FocusedButtonAsDefault();
    case WM_CONTEXTMENU:
      // From the keyboard (the menu key, Shift+F10) the position is (-1, -1);
      // the right button has shown the menu already when it went down.
      if (reinterpret_cast<HWND>(wParam) == ui::Controls().超级列表框1 && GET_X_LPARAM(lParam) == -1 &&
          GET_Y_LPARAM(lParam) == -1) {
        ShowListMenu(MenuPlace::BelowSelectedRow);
        return 0;
      }
      break;
    case WM_DRAWITEM:
      if (wParam == ID_图片框1) {
        DrawPictureBox(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), picture_);
        return TRUE;
      }
      break;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_APP_RUN_ON_MAIN_THREAD:
      controls::ServeQueuedRequests();
      return 0;
    case WM_APP_RUN_WAITING_COMMANDS:
      download::RunWaitingCommands();
      return 0;
    case WM_DESTROY:
      names_.reset();  // while the controls exist
      statusTip_.reset();
      // Windows sends it also to a window whose creation failed, before
      // CreateWindowEx returns (Wine does not): start-up ends that run itself.
      if (created_) EndProgram(0);
      return 0;
    case WM_NCDESTROY:
      ui::UnregisterMainWindow(Window());
      break;
  }
  return DefWindowProcW(Window(), message, wParam, lParam);
}

MainControls MainWindow::CreateControls() {
  HWND window = Window();
  const UINT dpi = dpi_;
  MainControls c;
  c.超级列表框1 = CreateChild(window, WC_LISTVIEWA, "",
                              LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_GROUP | WS_TABSTOP,
                              ID_超级列表框1, PlaceOf(ID_超级列表框1), dpi);
  SendMessageW(c.超级列表框1, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (const ColumnHeading& heading : LIST_COLUMNS) {
    std::wstring header = text::GbkToWide(heading.header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = header.data();
    column.cx = win::ScaleToDpi(heading.width, dpi);
    column.iSubItem = heading.column;
    SendMessageW(c.超级列表框1, LVM_INSERTCOLUMNW, heading.column, reinterpret_cast<LPARAM>(&column));
  }
  // Subclassed by hand: under Wine every message through SetWindowSubclass
  // looks the window's subclass up in a property held by the server, which
  // made adding rows cost many times what the list view itself spends.
  SetWindowLongPtrW(c.超级列表框1, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  listProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(c.超级列表框1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::ListProcedure)));

  // The controls inside the group box are its children: as a control parent
  // it lets the dialog manager's Tab and arrow keys reach them. Each control
  // is a group of its own but the two radio buttons, so the arrow keys move
  // only between those two.
  c.分组框1 = CreateChild(window, "BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS | WS_GROUP, ID_分组框1,
                          PlaceOf(ID_分组框1), dpi, WS_EX_CONTROLPARENT);
  ForwardNotifications(c.分组框1, window);
  HWND group = c.分组框1;
  c.标签1 = CreateChild(group, "STATIC", "下载线路", SS_LEFT | WS_GROUP, ID_标签1, PlaceOf(ID_标签1), dpi);
  c.单选框电信 = CreateChild(group, "BUTTON", "电信线路", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                             ID_单选框电信, PlaceOf(ID_单选框电信), dpi);
  c.单选框联通 = CreateChild(group, "BUTTON", "联通线路", BS_AUTORADIOBUTTON, ID_单选框联通,
                             PlaceOf(ID_单选框联通), dpi);
  SendMessageW(c.单选框电信, BM_SETCHECK, BST_CHECKED, 0);
  c.组合框1 = CreateChild(group, "COMBOBOX", "", CBS_DROPDOWN | WS_VSCROLL | WS_GROUP | WS_TABSTOP,
                          ID_组合框1, PlaceOf(ID_组合框1), dpi);
  c.组合框2 = CreateChild(group, "COMBOBOX", "", CBS_DROPDOWN | WS_VSCROLL | WS_GROUP | WS_TABSTOP,
                          ID_组合框2, PlaceOf(ID_组合框2), dpi);
  SizePageCombos(c.组合框1, c.组合框2, dpi);
  controls::SetText(c.组合框1, "1");
  controls::SetText(c.组合框2, "10");
  constexpr DWORD BUTTON = BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
  c.按钮1 = CreateChild(group, "BUTTON", "采集X到Y页内容", BUTTON, ID_按钮1, PlaceOf(ID_按钮1), dpi);
  // SS_NOTIFY: the mouse reaches it, for its tip (StatusTip.h).
  c.标签2 =
      CreateChild(group, "STATIC", "状态", SS_LEFT | SS_NOTIFY | WS_GROUP, ID_标签2, PlaceOf(ID_标签2), dpi);
  c.按钮3 = CreateChild(group, "BUTTON", "全部下载到目录", BUTTON, ID_按钮3, PlaceOf(ID_按钮3), dpi);
  c.按钮5 = CreateChild(group, "BUTTON", "暂停下载", BUTTON, ID_按钮5, PlaceOf(ID_按钮5), dpi);
  c.按钮4 = CreateChild(group, "BUTTON", "关于", BUTTON, ID_按钮4, PlaceOf(ID_按钮4), dpi);
  c.图片框1 = CreateChild(group, "STATIC", "", SS_OWNERDRAW | WS_GROUP, ID_图片框1, PlaceOf(ID_图片框1), dpi);
  LoadPictureForDpi();

  主菜单.reset(CreatePopupMenu());
  AppendMenuW(主菜单.get(), MF_STRING, ID_下载单个, text::GbkToWide("下载单个").c_str());
  AppendMenuW(主菜单.get(), MF_STRING, ID_退出, text::GbkToWide("退出").c_str());
  AppendMenuW(主菜单.get(), MF_STRING, ID_打开网页, text::GbkToWide("打开网页").c_str());
  return c;
}

void MainWindow::LoadPictureForDpi() {
  const ControlPlace box = PlaceOf(ID_图片框1);
  picture_ = LoadPicture(win::ScaleToDpi(box.width, dpi_), win::ScaleToDpi(box.height, dpi_));
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  MoveFrameTo(suggested);
  if (dpi == 0 || dpi == dpi_) return;
  const UINT before = dpi_;
  dpi_ = dpi;
  const MainControls& c = ui::Controls();
  for (const Placement& placement : PLACES) {
    HWND control = GetDlgItem(placement.inGroup ? c.分组框1 : Window(), placement.id);
    if (!control) continue;
    PlaceChild(control, placement.place, dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFontAtDpi(dpi)), FALSE);
  }
  SizePageCombos(c.组合框1, c.组合框2, dpi);
  // Each column keeps the width the user gave it, at the new scale.
  for (const ColumnHeading& heading : LIST_COLUMNS) {
    const int width = static_cast<int>(SendMessageW(c.超级列表框1, LVM_GETCOLUMNWIDTH, heading.column, 0));
    SendMessageW(c.超级列表框1, LVM_SETCOLUMNWIDTH, heading.column,
                 MulDiv(width, static_cast<int>(dpi), static_cast<int>(before)));
  }
  LoadPictureForDpi();
  if (statusTip_) statusTip_->SetDpi(dpi);
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void MainWindow::FillPageLists() {
  for (int n = 1; n <= PAGE_CHOICES; ++n) {
    const std::wstring number = text::GbkToWide(text::DecimalText(n));
    SendMessageW(ui::Controls().组合框1, CB_INSERTSTRING, n - 1, reinterpret_cast<LPARAM>(number.c_str()));
    SendMessageW(ui::Controls().组合框2, CB_INSERTSTRING, n - 1, reinterpret_cast<LPARAM>(number.c_str()));
  }
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case ID_按钮1:
      OnCollectClicked();
      break;
    case ID_按钮3:
      OnDownloadAllClicked();
      break;
    case ID_按钮5:
      OnPauseToggle();
      break;
    case ID_按钮4:
      OnShowAbout();
      break;
    case ID_单选框电信:
    case ID_单选框联通:
      KeepTabStopOnCheckedLine();
      break;
    case ID_下载单个:
      OnDownloadSingleChosen();
      break;
    case ID_退出:
      EndProgram(0);
      break;
    case ID_打开网页:
      OnOpenWebPage();
      break;
  }
}

void MainWindow::OnCollectClicked() { StartCollection(); }

void MainWindow::OnDownloadAllClicked() { DownloadAllCommand(); }

void MainWindow::OnDownloadSingleChosen() { DownloadSelectedCommand(); }

void MainWindow::OnPauseToggle() {
  HWND button = ui::Controls().按钮5;
  if (controls::Text(button) == "暂停下载") {
    g_paused = 1;
    controls::SetText(button, "继续下载");
  } else {
    g_paused = 0;
    controls::SetText(button, "暂停下载");
  }
  TaskbarPauseToggled();
  KeepAwakeRefresh();
}

void MainWindow::OnShowAbout() {
  AboutWindow about;
  about.ShowModal();
}

void MainWindow::OnOpenWebPage() {
  const std::string firstPage = CataloguePageAddress(SITE_HOST, 1);
  ShellExecuteW(nullptr, L"open", text::GbkToWide(firstPage).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK MainWindow::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(list, GWLP_USERDATA));
  if (message == WM_GETOBJECT) {
    if (const auto answer =
            self->names_ ? self->names_->AnswerForPackList(list, wParam, lParam) : std::nullopt)
      return *answer;
  } else if (message == WM_RBUTTONDOWN) {
    // Before the list view reacts to the press, so a menu command acts on the
    // selection from before it.
    bool shown = false;
    try {
      shown = self->ShowListMenu(MenuPlace::AtMouse);
    } catch (...) {
      shown = true;  // the command failed; the menu was up all the same
    }
    if (shown && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000)) {
      // The menu took the button's release; the list view's own handling of
      // the press, which follows, waits for one.
      PostMessageW(list, WM_RBUTTONUP, wParam & ~MK_RBUTTON, lParam);
    }
  }
  return CallWindowProcW(self->listProcedure_, list, message, wParam, lParam);
}

bool MainWindow::ShowListMenu(MenuPlace place) {
  HWND list = ui::Controls().超级列表框1;
  const int row = controls::SelectedRow(list);
  if (row == -1) return false;
  POINT at{};
  if (place == MenuPlace::AtMouse) {
    GetCursorPos(&at);
  } else {
    // Under the row, from its left end or the list's left edge when the list
    // is scrolled sideways.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    at = {std::max(bounds.left, 0L), bounds.bottom};
    ClientToScreen(list, &at);
  }
  int chosen = TrackPopupMenu(主菜单.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                              at.x, at.y, 0, Window(), nullptr);
  if (chosen) OnCommand(chosen);
  return true;
}

void MainWindow::KeepTabStopOnCheckedLine() {
  // Tab comes back into the pair of line buttons on the checked one.
  for (HWND button : {ui::Controls().单选框电信, ui::Controls().单选框联通}) {
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    const LONG_PTR wanted = controls::IsChecked(button) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (wanted != style) SetWindowLongPtrW(button, GWL_STYLE, wanted);
  }
}

void MainWindow::RememberFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(Window(), focus)) focus_ = focus;
}

void MainWindow::RestoreFocus() {
  HWND focus = focus_;
  if (!focus || !IsWindow(focus) || !IsChild(Window(), focus) || !IsWindowVisible(focus) ||
      !IsWindowEnabled(focus))
    focus = ui::Controls().按钮1;  // collecting is where every session starts
  if (focus) SetFocus(focus);
}

LRESULT MainWindow::FocusedButtonAsDefault() {
  // Enter presses the focused push button, as in a dialog; elsewhere it does
  // nothing.
  HWND focus = GetFocus();
  if (!focus || !IsChild(Window(), focus)) return 0;
  if (!(SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return 0;
  return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
}

void MainWindow::LeavePageList(HWND combo) {
  // The text stays marked in a page list the focus has left, which would
  // look like a second focus: the mark goes with the focus.
  if (combo == ui::Controls().组合框1 || combo == ui::Controls().组合框2)
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
}
