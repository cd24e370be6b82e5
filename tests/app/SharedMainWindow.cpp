#include "SharedMainWindow.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "ui/MainControls.h"

namespace windowtest {

void ShowSharedMainWindow() {
  if (ui::MainWindowHandle()) return;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  static MainWindow window;
  const bool created = window.Create(SW_SHOW);
  const DWORD error = GetLastError();
  ASSERT_TRUE(created && ui::MainWindowHandle()) << "the main window could not be made: error " << error;
}

}  // namespace windowtest
