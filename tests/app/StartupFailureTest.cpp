// Start-up when the main window cannot be created: it ends at once with a
// non-zero code, and what it took is given back.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "ui/Globals.h"

namespace {

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Ends a message loop that would wait for ever, so a fault fails the test
// instead of hanging it.
struct QuitWatchdog {
  DWORD mainThread = GetCurrentThreadId();
  HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
  ~QuitWatchdog() {
    SetEvent(returned);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(returned);
  }
  static DWORD WINAPI Watch(void* self) {
    auto* watchdog = static_cast<QuitWatchdog*>(self);
    if (WaitForSingleObject(watchdog->returned, 10000) == WAIT_TIMEOUT)
      PostThreadMessageA(watchdog->mainThread, WM_QUIT, 0, 0);
    return 0;
  }
};

TEST(Startup, MainWindowThatCannotBeCreatedEndsStartUpWithAnErrorCode) {
  // The main window's class is taken by one whose windows refuse to be created.
  WNDCLASSEXA refusing{};
  refusing.cbSize = sizeof refusing;
  refusing.lpfnWndProc = RefuseCreation;
  refusing.hInstance = GetModuleHandleA(nullptr);
  refusing.lpszClassName = MainWindow::CLASS_NAME;
  ASSERT_NE(RegisterClassExA(&refusing), 0);

  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue, for the quit
  const ULONGLONG start = GetTickCount64();
  int code = -1;
  {
    QuitWatchdog watchdog;
    code = RunProgram(SW_SHOW);
  }
  const ULONGLONG took = GetTickCount64() - start;

  EXPECT_EQ(code, STARTUP_FAILED);
  EXPECT_LT(took, 5000u) << "start-up waited for a window that never came";
  EXPECT_EQ(ui::MainWindowHandle(), nullptr);
  EXPECT_EQ(g_gdiplusToken1, 0u) << "GDI+ is shut down again";
  EXPECT_EQ(g_gdiplusToken2, 0u);
}

}  // namespace
