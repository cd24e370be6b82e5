#include "SharedMainWindow.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/MainWindow.h"
#include "ui/MainControls.h"

namespace windowtest {

void ShowSharedMainWindow() {
  if (ui::MainWindowHandle()) return;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  static MainWindow window;
  window.Create(SW_SHOW);
}

}  // namespace windowtest
