#include "app/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "app/AboutWindow.h"
#include "app/ChildControls.h"
#include "app/ControlIds.h"
#include "app/ProgramExit.h"
#include "catalogue/CataloguePages.h"
#include "catalogue/CollectCatalogue.h"
#include "download/DownloadAll.h"
#include "download/SingleDownload.h"
#include "skin/SkinAttach.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"
#include "ui/PrivateMessages.h"
#include "ui/SiteAddress.h"

namespace {

constexpr int COMBO_CLOSED_HEIGHT = 20;

int ClosedHeight(HWND combo) {
  RECT closed{};
  GetWindowRect(combo, &closed);
  return closed.bottom - closed.top;
}

// The closed height of a drop-down combo box follows its font, then its
// selection field: take the dialog font's face at the largest size that
// keeps the box 20 pixels high, then the field's height that makes it 20.
// The two boxes are alike, so only the first is tried (each try lays a box
// out anew) and the second takes what was found.
void SizePageCombos(HWND first, HWND second) {
  HFONT font = nullptr;
  for (int size = 12; size >= 9; --size) {
    font = DialogFont(size);
    SendMessageW(first, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (ClosedHeight(first) <= COMBO_CLOSED_HEIGHT) break;
  }
  SendMessageW(second, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  const LRESULT field = SendMessageW(first, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  // From 4 below the field's own height up, at most 6 above it.
  const int highest = static_cast<int>(field) + 6;
  int height = std::max(static_cast<int>(field) - 4, 1);
  SendMessageW(first, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  while (ClosedHeight(first) < COMBO_CLOSED_HEIGHT && height < highest)
    SendMessageW(first, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ++height);
  SendMessageW(second, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
}

}  // namespace

bool MainWindow::Create(int showCommand) {
  if (!CreateFrame(CLASS_NAME, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 50,
                   50, 726, 504))
    return false;
  ShowWindow(Window(), showCommand);
  UpdateWindow(Window());
  return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ui::RegisterMainWindow(Window());
      SkinWindow(Window());  // the skin comes first, before the controls
      ui::RegisterMainControls(CreateControls());
      FillPageLists();
      created_ = true;
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) OnCommand(LOWORD(wParam));
      return 0;
    case WM_DRAWITEM:
      if (wParam == ID_图片框1) {
        DrawPictureBox(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), picture_);
        return TRUE;
      }
      break;
    case WM_APP_RUN_ON_MAIN_THREAD:
      controls::ServeQueuedRequests();
      return 0;
    case WM_DESTROY:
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
  MainControls c;
  c.超级列表框1 =
      CreateChild(window, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  ID_超级列表框1, 8, 8, 560, 456);
  SendMessageW(c.超级列表框1, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (const ColumnHeading& heading : LIST_COLUMNS) {
    std::wstring header = text::GbkToWide(heading.header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = header.data();
    column.cx = heading.width;
    column.iSubItem = heading.column;
    SendMessageW(c.超级列表框1, LVM_INSERTCOLUMNW, heading.column, reinterpret_cast<LPARAM>(&column));
  }
  // Subclassed by hand: under Wine every message through SetWindowSubclass
  // looks the window's subclass up in a property held by the server, which
  // made adding rows cost many times what the list view itself spends.
  SetWindowLongPtrW(c.超级列表框1, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  listProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(c.超级列表框1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::ListProcedure)));

  c.分组框1 = CreateChild(window, "BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS, ID_分组框1, 576, 0, 136, 464);
  ForwardNotifications(c.分组框1, window);
  HWND group = c.分组框1;
  c.标签1 = CreateChild(group, "STATIC", "下载线路", SS_LEFT, ID_标签1, 16, 16, 72, 16);
  c.单选框电信 = CreateChild(group, "BUTTON", "电信线路", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                             ID_单选框电信, 16, 40, 88, 20);
  c.单选框联通 = CreateChild(group, "BUTTON", "联通线路", BS_AUTORADIOBUTTON, ID_单选框联通, 16, 64, 88, 20);
  SendMessageW(c.单选框电信, BM_SETCHECK, BST_CHECKED, 0);
  // A drop-down combo box is created with room for its list; its closed size
  // is the edit part, set to 20 pixels high below.
  c.组合框1 =
      CreateChild(group, "COMBOBOX", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, ID_组合框1, 8, 104, 56, 220);
  c.组合框2 = CreateChild(group, "COMBOBOX", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, ID_组合框2, 72, 104,
                          56, 220);
  SizePageCombos(c.组合框1, c.组合框2);
  controls::SetText(c.组合框1, "1");
  controls::SetText(c.组合框2, "10");
  c.按钮1 =
      CreateChild(group, "BUTTON", "采集X到Y页内容", BS_PUSHBUTTON | WS_TABSTOP, ID_按钮1, 8, 136, 120, 32);
  c.标签2 = CreateChild(group, "STATIC", "状态", SS_LEFT, ID_标签2, 8, 192, 120, 24);
  c.按钮3 =
      CreateChild(group, "BUTTON", "全部下载到目录", BS_PUSHBUTTON | WS_TABSTOP, ID_按钮3, 8, 224, 120, 32);
  c.按钮5 = CreateChild(group, "BUTTON", "暂停下载", BS_PUSHBUTTON | WS_TABSTOP, ID_按钮5, 8, 264, 120, 32);
  c.按钮4 = CreateChild(group, "BUTTON", "关于", BS_PUSHBUTTON | WS_TABSTOP, ID_按钮4, 8, 304, 120, 32);
  c.图片框1 = CreateChild(group, "STATIC", "", SS_OWNERDRAW, ID_图片框1, 16, 344, 104, 104);
  picture_ = LoadPicture(104, 104);

  主菜单.reset(CreatePopupMenu());
  AppendMenuW(主菜单.get(), MF_STRING, ID_下载单个, text::GbkToWide("下载单个").c_str());
  AppendMenuW(主菜单.get(), MF_STRING, ID_退出, text::GbkToWide("退出").c_str());
  AppendMenuW(主菜单.get(), MF_STRING, ID_打开网页, text::GbkToWide("打开网页").c_str());
  return c;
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

void MainWindow::OnDownloadAllClicked() { DownloadAll(); }

void MainWindow::OnDownloadSingleChosen() { DownloadSelectedPack(); }

void MainWindow::OnPauseToggle() {
  HWND button = ui::Controls().按钮5;
  if (controls::Text(button) == "暂停下载") {
    g_paused = 1;
    controls::SetText(button, "继续下载");
  } else {
    g_paused = 0;
    controls::SetText(button, "暂停下载");
  }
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
  if (message == WM_RBUTTONDOWN) {
    // Before the list view reacts to the press, so a menu command acts on the
    // selection from before it.
    bool shown = false;
    try {
      shown = self->ShowListMenu();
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

bool MainWindow::ShowListMenu() {
  if (controls::SelectedRow(ui::Controls().超级列表框1) == -1) return false;
  POINT at{};
  GetCursorPos(&at);
  int chosen = TrackPopupMenu(主菜单.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                              at.x, at.y, 0, Window(), nullptr);
  if (chosen) OnCommand(chosen);
  return true;
}
