// MainWindow: the pack list and every control the user works with.
//
// One instance exists from the end of start-up until the program ends; its
// destruction ends the program. Worker threads reach its controls only
// through app/ControlAccess.h, with the handles from Controls().
#pragma once

#include <windows.h>

#include "app/BaseWindow.h"
#include "app/Picture.h"

struct MainControls {
  HWND 超级列表框1 = nullptr;
  HWND 分组框1 = nullptr;
  HWND 标签1 = nullptr;
  HWND 单选框电信 = nullptr;
  HWND 单选框联通 = nullptr;
  HWND 组合框1 = nullptr;
  HWND 组合框2 = nullptr;
  HWND 按钮1 = nullptr;
  HWND 标签2 = nullptr;
  HWND 按钮3 = nullptr;
  HWND 按钮5 = nullptr;
  HWND 按钮4 = nullptr;
  HWND 图片框1 = nullptr;
};

class MainWindow : public BaseWindow<MainWindow> {
 public:
  static constexpr const char* CLASS_NAME = "TuvalenMainWindow";
  static constexpr int PAGE_CHOICES = 288;

  MainWindow() = default;
  ~MainWindow();

  // Creates and shows the window (size 726 x 504 at (50, 50), no title).
  bool Create(int showCommand);

  // The controls of the one main window; all null before it is created.
  static const MainControls& Controls();
  // The one main window, or null.
  static HWND Handle();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void CreateControls();
  void FillPageLists();
  void OnCommand(int id);
  void OnCollectClicked();
  void OnDownloadAllClicked();
  void OnDownloadSingleChosen();
  void OnPauseToggle();
  void OnShowAbout();
  void OnOpenWebPage();
  // Right press on the list: the menu acts on the selection from before the press.
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self);
  bool ShowListMenu();  // true when the menu was shown

  HMENU 主菜单 = nullptr;
  PictureBitmap picture_;
};
