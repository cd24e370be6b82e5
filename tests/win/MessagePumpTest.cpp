// The one drain of a message queue: what waits is dispatched, and a quit
// message stays for the outer loop without waking the next wait at once.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/MessagePump.h"

namespace {

constexpr UINT COUNTED = WM_APP + 3;

// A message-only window that counts the messages it is posted.
class CountingWindow {
 public:
  CountingWindow() {
    static const ATOM registered = [] {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.lpszClassName = "MessagePumpCounter";
      return RegisterClassA(&windowClass);
    }();
    static_cast<void>(registered);
    window_ = CreateWindowExA(0, "MessagePumpCounter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    count_ = 0;
  }
  ~CountingWindow() { DestroyWindow(window_); }
  HWND Handle() const { return window_; }
  static int Count() { return count_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == COUNTED) {
      ++count_;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  HWND window_;
  static inline int count_ = 0;
};

TEST(MessagePump, DispatchesWhatWaitsAndLeavesTheQuitForTheOuterLoop) {
  CountingWindow counter;
  PostMessageA(counter.Handle(), COUNTED, 0, 0);
  PostQuitMessage(7);
  PostMessageA(counter.Handle(), COUNTED, 0, 0);  // posted messages come before a quit

  win::DispatchWaitingMessages();
  EXPECT_EQ(CountingWindow::Count(), 2);
  // Nothing new came: the quit the drain left must not end the next wait at
  // once, or every wait after it would spin.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));

  // A message that arrives later wakes the wait and is dispatched; the quit
  // stays behind it.
  PostMessageA(counter.Handle(), COUNTED, 0, 0);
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

}  // namespace
