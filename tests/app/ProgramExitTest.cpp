// The real program, started as a process: every way out ends with code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"

using namespace windowtest;

namespace {

TEST(ProgramExit, ClosingTheWindowEndsWithCodeZero) {
  Program program(TUVALEN_EXE);
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(ProgramExit, MenuItemQuitEndsWithCodeZero) {
  Program program(TUVALEN_EXE);
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(ID_退出, 0), 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// A pixel of the main window's client area, as drawn on the screen.
COLORREF ClientPixel(HWND window, int x, int y) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(500);
  HDC dc = GetDC(window);
  COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

TEST(ProgramSkin, DamagedLibraryImageLeavesTheWindowsUnskinnedAndWorking) {
  COLORREF skinned = 0, unskinned = 0;
  {
    Program program(TUVALEN_EXE);
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    skinned = ClientPixel(main, 572, 470);  // between the list and the group box
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0u);
  }
  Program program(TUVALEN_DAMAGED_SKIN_EXE);
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  unskinned = ClientPixel(main, 572, 470);
  EXPECT_EQ(unskinned, GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(skinned, unskinned);

  // The about window opens as well, then everything closes normally.
  HWND group = GetDlgItem(main, ID_分组框1);
  PostMessageA(GetDlgItem(group, ID_按钮4), BM_CLICK, 0, 0);
  HWND about = WaitForTopLevel("TuvalenAboutWindow", 10000, program.Id());
  ASSERT_NE(about, nullptr);
  PostMessageA(about, WM_CLOSE, 0, 0);
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

}  // namespace
