// Start-up when the main window cannot be created: it ends at once with a
// non-zero code, and what it took is given back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "FailingAllocation.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "support/Watchdog.h"
#include "ui/MainControls.h"

namespace {

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Ends a message loop of this thread that would wait for ever, so a fault
// fails the test instead of hanging it.
struct QuitWatchdog : testsupport::Watchdog {
  QuitWatchdog()
      : Watchdog(10000, [thread = GetCurrentThreadId()] { PostThreadMessageA(thread, WM_QUIT, 0, 0); }) {}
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

// The main window's own creation event fails: its controls cannot be made
// (an allocation in it fails). Windows then destroys the window before
// CreateWindowEx returns, sending it WM_DESTROY and WM_NCDESTROY; Wine sends
// WM_NCDESTROY alone. The test stands between the system and the window's
// procedure from the window's birth on, and delivers what Windows sends.
bool g_deliverWindowsDestruction = false;
WNDPROC g_mainProcedure = nullptr;

LRESULT CALLBACK AsWindowsDelivers(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) failalloc::FailNextOn(GetCurrentThreadId());
  const LRESULT result = CallWindowProcW(g_mainProcedure, window, message, wParam, lParam);
  if (message == WM_CREATE && result == -1 && g_deliverWindowsDestruction) {
    SendMessageW(window, WM_DESTROY, 0, 0);
    SendMessageW(window, WM_NCDESTROY, 0, 0);
  }
  return result;
}

LRESULT CALLBACK OnWindowBirth(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  char name[64] = {};
  if (code == HCBT_CREATEWND && GetClassNameA(window, name, sizeof name) &&
      std::strcmp(name, MainWindow::CLASS_NAME) == 0) {
    g_mainProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AsWindowsDelivers)));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs start-up whose main window fails in its creation event and ends the
// process with start-up's result, or with 100 + it when start-up did not give
// back the window's handle and GDI+.
[[noreturn]] void StartWithFailingCreationEvent(bool windowsDestruction) {
  g_deliverWindowsDestruction = windowsDestruction;
  SetWindowsHookExW(WH_CBT, OnWindowBirth, nullptr, GetCurrentThreadId());
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue, for the quit
  int code = -1;
  {
    QuitWatchdog watchdog;
    code = RunProgram(SW_SHOW);
  }
  const bool givenBack =
      failalloc::Fired() && ui::MainWindowHandle() == nullptr && g_gdiplusToken1 == 0 && g_gdiplusToken2 == 0;
  ExitProcess(static_cast<UINT>(givenBack ? code : 100 + code));
}

// In a process of its own each (a death test): a program ended with 0 by the
// window's destruction must not end this test program as if it had passed.
TEST(StartupDeathTest, CreationEventThatFailsEndsWithTheErrorCodeWhateverThePlatformSends) {
  for (const bool windowsDestruction : {false, true}) {
    SCOPED_TRACE(windowsDestruction ? "WM_DESTROY and WM_NCDESTROY, as Windows sends"
                                    : "WM_NCDESTROY alone, as Wine sends");
    EXPECT_EXIT(StartWithFailingCreationEvent(windowsDestruction), ::testing::ExitedWithCode(STARTUP_FAILED),
                "");
  }
}

}  // namespace
