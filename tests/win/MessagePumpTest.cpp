// The one drain of a message queue: what waits is dispatched, keys through
// the dialog manager of a window that holds controls, and a quit message
// stays for the outer loop without waking the next wait at once.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "support/CountingWindow.h"
#include "win/MessagePump.h"

namespace {

using testsupport::COUNTED_MESSAGE;
using testsupport::CountingWindow;

TEST(MessagePump, DispatchesWhatWaitsAndLeavesTheQuitForTheOuterLoop) {
  CountingWindow counter;
  PostMessageA(counter.Handle(), COUNTED_MESSAGE, 0, 0);
  PostQuitMessage(7);
  PostMessageA(counter.Handle(), COUNTED_MESSAGE, 0, 0);  // posted messages come before a quit

  win::DispatchWaitingMessages();
  EXPECT_EQ(CountingWindow::Count(), 2);
  // Nothing new came: the quit the drain left must not end the next wait at
  // once, or every wait after it would spin.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));

  // A message that arrives later wakes the wait and is dispatched; the quit
  // stays behind it.
  PostMessageA(counter.Handle(), COUNTED_MESSAGE, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT),
            static_cast<DWORD>(WAIT_OBJECT_0));
  win::DispatchWaitingMessages();
  EXPECT_EQ(CountingWindow::Count(), 3);

  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "one quit, not two";
}

// A shown top-level window with two buttons that are tab stops, and how
// many Tab keys the buttons saw themselves. Made once per program.
struct TwoButtons {
  HWND window = nullptr, first = nullptr, second = nullptr;
  static inline int tabsSeen = 0;

  TwoButtons() {
    WNDCLASSW definition{};
    definition.lpfnWndProc = DefWindowProcW;
    definition.hInstance = GetModuleHandleW(nullptr);
    definition.lpszClassName = L"TwoButtons";
    RegisterClassW(&definition);
    window = CreateWindowExW(0, L"TwoButtons", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    first = Button(10);
    second = Button(50);
    SetForegroundWindow(window);
  }
  // Never destroyed: under Xvfb, Wine waits two seconds for a shown window to
  // be withdrawn from the screen, and the test program ends soon anyway.

  HWND Button(int y) {
    HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10,
                                  y, 80, 30, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(button, CountTabs, 1, 0);
    return button;
  }
  static LRESULT CALLBACK CountTabs(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_TAB) ++tabsSeen;
    return DefSubclassProc(button, message, wParam, lParam);
  }
};

// Keys for a window that holds controls go through its dialog manager: Tab
// moves the focus. Any other window gets its keys as they come.
TEST(MessagePump, HandsKeysToTheDialogManagerOfAWindowThatHoldsControls) {
  static TwoButtons buttons;
  const struct {
    LONG_PTR exStyle;
    bool focusMoves;
  } cases[] = {{WS_EX_CONTROLPARENT, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exStyle);
    SetWindowLongPtrW(buttons.window, GWL_EXSTYLE, c.exStyle);
    SetFocus(buttons.first);
    ASSERT_EQ(GetFocus(), buttons.first);
    TwoButtons::tabsSeen = 0;
    PostMessageW(buttons.first, WM_KEYDOWN, VK_TAB, 1);
    win::DispatchWaitingMessages();
    EXPECT_EQ(GetFocus(), c.focusMoves ? buttons.second : buttons.first);
    EXPECT_EQ(TwoButtons::tabsSeen, c.focusMoves ? 0 : 1);
  }
}

}  // namespace
