// The one drain of a message queue: what waits is dispatched, and a quit
// message stays for the outer loop without waking the next wait at once.
#include <windows.h>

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

}  // namespace
