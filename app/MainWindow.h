// MainWindow: the pack list and every control the user works with.
//
// One instance exists from the end of start-up until the program ends; its
// destruction ends the program, unless its creation failed (start-up then
// ends the program with its own code). It registers its handle and its controls'
// handles with ui/MainControls.h, through which the features below the
// windows reach them (and only through ui/ControlAccess.h).
#pragma once

#include <windows.h>

#include <optional>

#include "app/BaseWindow.h"
#include "app/Picture.h"
#include "app/ScreenReaderNames.h"
#include "app/StatusTip.h"
#include "ui/MainControls.h"
#include "win/Dpi.h"
#include "win/UniqueHandle.h"

class MainWindow : public BaseWindow<MainWindow> {
 public:
  static constexpr const char* CLASS_NAME = "TuvalenMainWindow";
  static constexpr int PAGE_CHOICES = 288;

  MainWindow() = default;

  // Creates and shows the window (size 726 x 504 at (50, 50) at 96 DPI,
  // scaled to the DPI of its monitor; no title).
  bool Create(int showCommand);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  MainControls CreateControls();
  void LoadPictureForDpi();
  // Takes the rectangle Windows suggests for the new DPI, then places the
  // controls, their fonts, the list's columns and the picture anew.
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void FillPageLists();
  void OnCommand(int id);
  void OnCollectClicked();
  void OnDownloadAllClicked();
  void OnDownloadSingleChosen();
  void OnPauseToggle();
  void OnShowAbout();
  void OnOpenWebPage();
  void KeepTabStopOnCheckedLine();
  void LeavePageList(HWND combo);
  // The control that had the focus when the window was last deactivated gets
  // it back; at first the collect button gets it.
  void RememberFocus();
  void RestoreFocus();
  LRESULT FocusedButtonAsDefault();
  // Right press on the list: the menu acts on the selection from before the press.
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  // The menu key and Shift+F10 show the same menu under the selected row.
  enum class MenuPlace { AtMouse, BelowSelectedRow };
  bool ShowListMenu(MenuPlace place);  // true when the menu was shown

  bool created_ = false;  // its creation event completed: its destruction ends the program
  // The DPI every size and place is scaled to: the window's own when it is
  // made, then only what WM_DPICHANGED says.
  UINT dpi_ = win::BASE_DPI;
  WNDPROC listProcedure_ = nullptr;  // the list view's own, which ListProcedure calls on
  HWND focus_ = nullptr;             // not owned
  win::UniqueHandle<HMENU, win::CloseWith<DestroyMenu>> 主菜单;
  PictureBitmap picture_;
  std::optional<ScreenReaderNames> names_;  // from the controls' creation until the window's destruction
  std::optional<StatusTip> statusTip_;      // the same
};
