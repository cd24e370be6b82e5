// The real MainWindow and AboutWindow, created in this process and driven
// through their controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "app/MainWindow.h"
#include "download/DownloadPack.h"
#include "support/TestFiles.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"

using namespace windowtest;

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ShowSharedMainWindow(); }
  const MainControls& c = ui::Controls();
};

TEST_F(MainWindowTest, WindowHasItsSizeAndPlaceAndNoTitle) {
  HWND main = ui::MainWindowHandle();
  ASSERT_NE(main, nullptr);
  RECT frame{};
  GetWindowRect(main, &frame);
  EXPECT_EQ(frame.right - frame.left, 726);
  EXPECT_EQ(frame.bottom - frame.top, 504);
  EXPECT_EQ(frame.left, 50);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(WindowText(main), L"");
  EXPECT_EQ(GetMenu(main), nullptr);  // the only menu is the hidden popup
}

TEST_F(MainWindowTest, EveryControlIsInItsPlaceWithItsText) {
  struct Expected {
    HWND control;
    HWND parent;
    const char* className;
    int x, y, width, height;
    const wchar_t* text;  // as the wide messages read it back
  };
  const Expected expected[] = {
      {c.超级列表框1, ui::MainWindowHandle(), "SysListView32", 8, 8, 560, 456, L""},
      {c.分组框1, ui::MainWindowHandle(), "Button", 576, 0, 136, 464, L""},
      {c.标签1, c.分组框1, "Static", 16, 16, 72, 16, L"下载线路"},
      {c.单选框电信, c.分组框1, "Button", 16, 40, 88, 20, L"电信线路"},
      {c.单选框联通, c.分组框1, "Button", 16, 64, 88, 20, L"联通线路"},
      {c.组合框1, c.分组框1, "ComboBox", 8, 104, 56, 20, L"1"},
      {c.组合框2, c.分组框1, "ComboBox", 72, 104, 56, 20, L"10"},
      {c.按钮1, c.分组框1, "Button", 8, 136, 120, 32, L"采集X到Y页内容"},
      {c.标签2, c.分组框1, "Static", 8, 192, 120, 24, L"状态"},
      {c.按钮3, c.分组框1, "Button", 8, 224, 120, 32, L"全部下载到目录"},
      {c.按钮5, c.分组框1, "Button", 8, 264, 120, 32, L"暂停下载"},
      {c.按钮4, c.分组框1, "Button", 8, 304, 120, 32, L"关于"},
      {c.图片框1, c.分组框1, "Static", 16, 344, 104, 104, L""},
  };
  for (const auto& e : expected) {
    ASSERT_NE(e.control, nullptr) << e.text;
    EXPECT_EQ(GetParent(e.control), e.parent) << e.text;
    EXPECT_EQ(ClassName(e.control), e.className) << e.text;
    RECT r = RectInParent(e.control);
    EXPECT_EQ(r.left, e.x) << e.text;
    EXPECT_EQ(r.top, e.y) << e.text;
    EXPECT_EQ(r.right - r.left, e.width) << e.text;
    EXPECT_EQ(r.bottom - r.top, e.height) << e.text;
    EXPECT_EQ(WindowText(e.control), e.text);
  }
  EXPECT_TRUE(controls::IsChecked(c.单选框电信));
  EXPECT_FALSE(controls::IsChecked(c.单选框联通));
}

TEST_F(MainWindowTest, ListHasFourColumnsAndNoRowsAtFirst) {
  const std::pair<const wchar_t*, int> columns[] = {
      {L"序号", 50}, {L"编号", 200}, {L"标题", 200}, {L"状态", 100}};
  HWND header = reinterpret_cast<HWND>(SendMessageW(c.超级列表框1, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(c.超级列表框1, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(text, columns[i].first);
    EXPECT_EQ(column.cx, columns[i].second);
  }
}

TEST_F(MainWindowTest, PageListsHold288NumbersWithNothingSelected) {
  for (HWND combo : {c.组合框1, c.组合框2}) {
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 288);
    wchar_t text[16] = {};
    SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"1");
    SendMessageW(combo, CB_GETLBTEXT, 149, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"150");
    SendMessageW(combo, CB_GETLBTEXT, 287, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"288");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  }
  EXPECT_EQ(controls::Text(c.组合框1), "1");
  EXPECT_EQ(controls::Text(c.组合框2), "10");
}

TEST_F(MainWindowTest, PauseButtonTogglesCaptionAndFlag) {
  ASSERT_EQ(g_paused, 0);
  SendMessageW(c.按钮5, BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(c.按钮5), L"继续下载");
  EXPECT_EQ(g_paused, 1);
  SendMessageW(c.按钮5, BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(c.按钮5), L"暂停下载");
  EXPECT_EQ(g_paused, 0);
}

// Watches for the list's popup menu from another thread and reads its items
// through the wide call; when it appears, either chooses its first item
// ("下载单个") or dismisses it.
struct MenuWatch {
  bool appeared = false;
  std::vector<std::wstring> items;
  Helper helper;
  explicit MenuWatch(bool chooseFirst)
      : helper([this, chooseFirst] {
          HWND menu = WaitForTopLevel("#32768", 1500, GetCurrentProcessId());
          appeared = menu != nullptr;
          if (!menu) return;
          HMENU shown = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
          for (int i = 0, n = GetMenuItemCount(shown); i < n; ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(shown, i, text, 64, MF_BYPOSITION);
            items.push_back(text);
          }
          HWND owner = ui::MainWindowHandle();
          if (chooseFirst) PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
          PostMessageW(owner, WM_KEYDOWN, chooseFirst ? VK_RETURN : VK_ESCAPE, 0);
        }) {}
};

void RightPressOnRow(HWND list, int row) {
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  POINT at{item.left + 60, (item.top + item.bottom) / 2};
  POINT screen = at;
  ClientToScreen(list, &screen);
  SetCursorPos(screen.x, screen.y);
  // The list view's own handling of a press waits for the release, so it is
  // queued first when no menu will take it.
  if (controls::SelectedRow(list) == -1) PostMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
}

TEST_F(MainWindowTest, PopupMenuOnlyOverASelectionAndActsOnTheEarlierOne) {
  HWND list = c.超级列表框1;
  while (controls::RowCount(list) < 3) controls::AppendEmptyRow(list);
  for (int row = 0; row < 3; ++row) controls::SetCellText(list, row, COLUMN_STATUS, STATUS_NOT_DOWNLOADED);

  {
    MenuWatch watch(false);
    RightPressOnRow(list, 0);
    watch.helper.Join(3000);
    EXPECT_FALSE(watch.appeared) << "a menu without any selected row";
  }

  SelectOnly(list, 1);
  {
    MenuWatch watch(true);
    RightPressOnRow(list, 2);  // the press lands on another row
    ASSERT_TRUE(watch.helper.Join(3000));
    EXPECT_TRUE(watch.appeared);
    EXPECT_EQ(watch.items, (std::vector<std::wstring>{L"下载单个", L"退出", L"打开网页"}));
  }
  EXPECT_EQ(CellText(list, 1, COLUMN_STATUS), L"正在下载");
  EXPECT_EQ(CellText(list, 2, COLUMN_STATUS), L"未下载");
  EXPECT_EQ(g_currentRow, 1);
  EXPECT_EQ(WindowText(c.标签2), L"开始下载");

  // The empty row names the archive ".rar"; the download that could not start
  // left its empty ".tmp" file, which is not the test's to keep.
  const std::wstring directory = DownloadDirectory();
  ASSERT_EQ(directory.substr(directory.size() - 8), L"\\图标下载目录\\");
  DeleteFileW((directory + L".rar.tmp").c_str());
  RemoveDirectoryW(directory.c_str());
  EXPECT_FALSE(testfiles::PathExists(directory)) << "something else was left in the download directory";
}

// The status line's tip of the main window (owned by it), and the text it
// shows for its tool, the line.
HWND StatusTipWindow() {
  struct Search {
    HWND owner, found = nullptr;
  } search{ui::MainWindowHandle()};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) {
        auto& s = *reinterpret_cast<Search*>(context);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (GetWindow(window, GW_OWNER) == s.owner && std::wstring(name) == TOOLTIPS_CLASSW) s.found = window;
        return s.found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TipText(HWND tip, HWND line) {
  wchar_t text[256] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = GetParent(line);
  tool.uId = reinterpret_cast<UINT_PTR>(line);
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// A caption longer than the small status line shows (a collection's that
// names the pages it could not fetch) is shown whole in the line's tip; one
// that fits has no tip.
TEST_F(MainWindowTest, AStatusLongerThanItsLineIsShownWholeInItsTip) {
  HWND tip = StatusTipWindow();
  ASSERT_NE(tip, nullptr);
  const std::string longCaption = "采集到11520个压缩包，12页未取到：第101、102、150页等";
  controls::SetText(c.标签2, longCaption);
  EXPECT_EQ(TipText(tip, c.标签2), L"采集到11520个压缩包，12页未取到：第101、102、150页等");
  controls::SetText(c.标签2, "开始采集");
  EXPECT_EQ(TipText(tip, c.标签2), L"");
  controls::SetText(c.标签2, longCaption);
  EXPECT_NE(TipText(tip, c.标签2), L"");
  controls::SetText(c.标签2, "状态");
}

TEST_F(MainWindowTest, AboutWindowIsModalAndShowsPictureAndBothLines) {
  for (int showing = 0; showing < 2; ++showing) {
    bool mainEnabledMeanwhile = true;
    std::wstring label;
    RECT picture{}, frame{};
    Helper watcher([&] {
      HWND about = WaitForTopLevel("TuvalenAboutWindow", 3000, GetCurrentProcessId());
      if (!about) return;
      mainEnabledMeanwhile = IsWindowEnabled(ui::MainWindowHandle());
      label = WindowText(GetDlgItem(about, ID_关于标签1));
      picture = RectInParent(GetDlgItem(about, ID_关于图片框1));
      GetWindowRect(about, &frame);
      // Posted once, sent from this other thread once: either way the box closes.
      if (showing == 0)
        PostMessageW(about, WM_CLOSE, 0, 0);
      else
        SendMessageW(about, WM_CLOSE, 0, 0);
    });
    SendMessageW(c.按钮4, BM_CLICK, 0, 0);  // returns when the box has closed
    ASSERT_TRUE(watcher.Join(5000));
    EXPECT_FALSE(mainEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(ui::MainWindowHandle()));
    EXPECT_EQ(label, L"Quorvale\r\n\r\nTuvalen下载器");
    EXPECT_EQ(picture.left, 24);
    EXPECT_EQ(picture.top, 16);
    EXPECT_EQ(picture.right - picture.left, 200);
    EXPECT_EQ(picture.bottom - picture.top, 200);
    EXPECT_EQ(frame.right - frame.left, 248);
    EXPECT_EQ(frame.bottom - frame.top, 304);
    EXPECT_EQ(FindTopLevel("TuvalenAboutWindow", GetCurrentProcessId()), nullptr);
    // Closing the box hands the activation back to the main window rather
    // than to some other program's window.
    EXPECT_EQ(GetActiveWindow(), ui::MainWindowHandle());
  }
}

}  // namespace
