// The pumping wait: its length with and without a timer, and the messages it
// dispatches meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "download/DelayPumping.h"
#include "support/CountingWindow.h"

namespace {

using testsupport::COUNTED_MESSAGE;
using testsupport::CountingWindow;

struct Wait {
  const char* what;
  void (*wait)();
  ULONGLONG atLeast, atMost;
};

const Wait WAITS[] = {
    {"300 ms", [] { DelayPumping(300); }, 295, 1500},
    {"2 seconds", [] { DelayPumping(2, 1); }, 1995, 3500},
    {"300 ms without a timer", [] { download::DelayPumpingWithoutTimer(300, 0); }, 295, 1500},
    {"150 ms in a unit of 50", [] { DelayPumping(3, 50); }, 145, 1500},
    {"a negative interval", [] { DelayPumping(-5); }, 0, 500},
};

TEST(DelayPumpingTest, WaitsAboutTheRequestedTime) {
  for (const auto& w : WAITS) {
    const ULONGLONG start = GetTickCount64();
    w.wait();
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, w.atLeast) << w.what;
    EXPECT_LE(took, w.atMost) << w.what;
  }
}

// A stream of posted and sent messages neither ends the wait early nor
// lengthens it, and every message is handled within it.
TEST(DelayPumpingTest, DispatchesAStreamOfMessagesAndStillEndsOnTime) {
  for (bool withTimer : {true, false}) {
    SCOPED_TRACE(withTimer ? "timer" : "without a timer");
    CountingWindow counter;
    constexpr int MESSAGES = 40;
    windowtest::Helper sender([&counter] {
      for (int i = 0; i < MESSAGES; ++i) {
        if (i % 2)
          PostMessageA(counter.Handle(), COUNTED_MESSAGE, 0, 0);
        else
          SendMessageTimeoutA(counter.Handle(), COUNTED_MESSAGE, 0, 0, SMTO_NORMAL, 1000, nullptr);
        Sleep(4);
      }
    });
    const ULONGLONG start = GetTickCount64();
    if (withTimer)
      DelayPumping(500);
    else
      download::DelayPumpingWithoutTimer(500, 0);
    const ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(sender.Join(2000));
    EXPECT_GE(took, 495u);
    EXPECT_LE(took, 1500u);
    EXPECT_EQ(CountingWindow::Count(), MESSAGES);
  }
}

// A quit message is left for the message loop.
TEST(DelayPumpingTest, LeavesAQuitMessageInTheQueue) {
  CountingWindow counter;
  PostMessageA(counter.Handle(), COUNTED_MESSAGE, 0, 0);
  PostQuitMessage(3);
  DelayPumping(50);
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  if (message.message == COUNTED_MESSAGE) {
    DispatchMessageA(&message);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  }
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

// Waiting takes no processor time, with or without the timer.
TEST(DelayPumpingTest, WaitingUsesNoProcessorTime) {
  for (bool withTimer : {true, false}) {
    FILETIME created, exited, kernelBefore, userBefore, kernelAfter, userAfter;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelBefore, &userBefore);
    if (withTimer)
      DelayPumping(600);
    else
      download::DelayPumpingWithoutTimer(600, 0);
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelAfter, &userAfter);
    auto ticks = [](FILETIME t) {
      return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const ULONGLONG usedMs =
        (ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) - ticks(userBefore)) / 10000;
    EXPECT_LT(usedMs, 150u) << (withTimer ? "timer" : "without a timer");
  }
}

}  // namespace
