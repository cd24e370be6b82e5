// The main window and its controls, as the features below the windows see
// them: handles only, never the window's class.
//
// MainWindow registers its handle when it is created (at start-up) and its
// controls once they exist, and withdraws both when it is gone. Threads read
// the handles and reach the controls through ControlAccess.h; the handles are
// published atomically, so any thread may read them at any time.
#pragma once

#include <windows.h>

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

namespace ui {

// The one main window, or null.
HWND MainWindowHandle();
// Its controls; all null before they are created and after the window is gone.
// The set as it was published: it never changes under the reader.
const MainControls& Controls();

// For MainWindow only, on the main thread.
void RegisterMainWindow(HWND window);
void RegisterMainControls(const MainControls& controls);
// Forgets the window and its controls, and drops the steps still queued for
// the window (ControlAccess.h).
void UnregisterMainWindow(HWND window);

}  // namespace ui
