// A program whose embedded skinning library is damaged: the library does not
// load, SkinWindow makes no call and the windows work unskinned.
#include <windows.h>

#include <gtest/gtest.h>

#include "SkinTestWindow.h"
#include "skin/SkinAttach.h"

namespace {

TEST(DamagedSkinImage, WindowsStayUnskinned) {
  SkinStartupCreate();
  SkinStartupLoad();
  ASSERT_NE(g_skinModule, nullptr);
  EXPECT_EQ(g_skinModule->BaseAddress(), 0u);
  EXPECT_EQ(g_skinModule->FindExport("Lacquer_AttachRes"), 0u);

  SkinTestWindow test = CreateSkinTestWindow(true, 128);
  ASSERT_NE(test.window, nullptr);
  const LONG_PTR procedure = GetClassLongPtrA(test.window, GCLP_WNDPROC);
  EXPECT_EQ(GetWindowLongPtrA(test.window, GWLP_WNDPROC), procedure) << "not subclassed";
  EXPECT_FALSE(GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED);
  ShowAndPaint(test.window);
  EXPECT_EQ(PixelAt(test.window, 350, 250), GetSysColor(COLOR_BTNFACE));
  DestroyWindow(test.window);
  SkinRelease();
}

}  // namespace
