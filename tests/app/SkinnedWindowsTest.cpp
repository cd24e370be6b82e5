// Both windows attach the embedded skin when they are created: one pair of
// library calls per window, with that window's own handle (read from the call
// log of the skinning library's test build, which this test links).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <vector>

#include "WindowTestSupport.h"
#include "app/MainWindow.h"
#include "skin/CallAddress.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"

using namespace windowtest;

namespace {

struct LibraryCall {
  DWORD_PTR function;  // 1: Lacquer_AttachRes, 2: Lacquer_SetWindowAlpha
  DWORD_PTR arguments[6];
};

DWORD CallCount() { return static_cast<DWORD>(CallAddress(g_skinModule->FindExport("Lacquer_CallCount"))); }

LibraryCall CallAt(DWORD index) {
  const std::uintptr_t argument = g_skinModule->FindExport("Lacquer_CallArgument");
  LibraryCall call{CallAddress(argument, index, 0), {}};
  for (DWORD field = 1; field <= 6; ++field) call.arguments[field - 1] = CallAddress(argument, index, field);
  return call;
}

void ExpectPair(DWORD first, HWND window) {
  LibraryCall attach = CallAt(first), alpha = CallAt(first + 1);
  EXPECT_EQ(attach.function, 1u);
  EXPECT_EQ(attach.arguments[0], reinterpret_cast<DWORD_PTR>(SKIN_DATA));
  EXPECT_EQ(attach.arguments[1], SKIN_DATA_SIZE);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(attach.arguments[i], 0u);  // null text, three zeros
  EXPECT_EQ(alpha.function, 2u);
  EXPECT_EQ(alpha.arguments[0], reinterpret_cast<DWORD_PTR>(window));
  EXPECT_EQ(alpha.arguments[1], 255u);
}

TEST(SkinnedWindows, MainWindowThenEachAboutWindowMakeOnePairOfCalls) {
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  SkinStartupCreate();
  SkinStartupLoad();
  ASSERT_NE(g_skinModule->BaseAddress(), 0u) << "the embedded library did not load";
  ASSERT_EQ(CallCount(), 0u);

  static MainWindow window;  // never destroyed: that ends the process
  ASSERT_TRUE(window.Create(SW_SHOW));
  ASSERT_EQ(CallCount(), 2u);
  ExpectPair(0, ui::MainWindowHandle());

  std::vector<HWND> abouts;
  for (int showing = 0; showing < 3; ++showing) {
    Helper closer([&] {
      HWND about = WaitForTopLevel("TuvalenAboutWindow", 3000, GetCurrentProcessId());
      abouts.push_back(about);
      if (about) PostMessageA(about, WM_CLOSE, 0, 0);
    });
    SendMessageA(ui::Controls().按钮4, BM_CLICK, 0, 0);
    ASSERT_TRUE(closer.Join(5000));
  }
  ASSERT_EQ(CallCount(), 8u);
  for (int i = 0; i < 3; ++i) ExpectPair(2 + 2 * i, abouts[i]);
}

}  // namespace
