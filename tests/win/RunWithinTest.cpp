// Work waited for only so long: the caller's messages are dispatched while it
// waits, a result that comes late is let go on the work's own thread, failed
// work gives nothing, and the threads that may run at once are capped.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <memory>
#include <thread>
#include <utility>

#include "support/CountingWindow.h"
#include "support/WaitUntil.h"
#include "win/RunWithin.h"
#include "win/UniqueHandle.h"

namespace {

using testsupport::COUNTED_MESSAGE;
using testsupport::CountingWindow;
using testsupport::WaitUntil;

constexpr DWORD ENDS_WITHIN_MS = 10000;

win::KernelHandle NewEvent() { return win::KernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// A window of the waiting thread answers at once: a message posted before
// the wait and one sent from another thread during it are handled while the
// work still runs, and the work's result is taken.
TEST(RunWithin, TheCallersMessagesAreDispatchedWhileItWaits) {
  CountingWindow counter;
  PostMessageW(counter.Handle(), COUNTED_MESSAGE, 0, 0);
  const win::KernelHandle answered = NewEvent();
  std::atomic<ULONGLONG> answerMs{0};
  std::thread sender([&] {
    Sleep(100);
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(counter.Handle(), COUNTED_MESSAGE, 0, 0, SMTO_NORMAL, 5000, &result))
      answerMs = GetTickCount64() - start + 1;
    SetEvent(answered.get());
  });
  const auto result = win::RunWithin(20000, [&] {
    WaitForSingleObject(answered.get(), 20000);  // the work ends once the window answered
    return 42;
  });
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(CountingWindow::Count(), 2);
  EXPECT_NE(answerMs.load(), 0u) << "the sent message was not answered";
  EXPECT_LT(answerMs.load(), 1000u);
}

// What a work holds and returns, and the thread that let it go.
struct Held {
  explicit Held(std::atomic<DWORD>* d) : destroyedOn(d) {}
  Held(Held&& other) noexcept : destroyedOn(std::exchange(other.destroyedOn, nullptr)) {}
  Held& operator=(Held&& other) noexcept {
    std::swap(destroyedOn, other.destroyedOn);
    return *this;
  }
  ~Held() {
    if (destroyedOn) *destroyedOn = GetCurrentThreadId();
  }
  std::atomic<DWORD>* destroyedOn;
};

TEST(RunWithin, ALateResultIsLetGoOnTheWorksOwnThread) {
  std::atomic<DWORD> resultGoneOn{0}, closureGoneOn{0}, workThread{0};
  const win::KernelHandle release = NewEvent();
  {
    auto result = win::RunWithin(100, [&, holds = std::make_shared<Held>(&closureGoneOn)] {
      workThread = GetCurrentThreadId();
      WaitForSingleObject(release.get(), 20000);
      return Held(&resultGoneOn);
    });
    EXPECT_FALSE(result.has_value()) << "the work ended too late";
  }
  EXPECT_EQ(resultGoneOn.load(), 0u) << "nothing is let go while the work runs";
  EXPECT_EQ(closureGoneOn.load(), 0u);
  SetEvent(release.get());
  ASSERT_TRUE(WaitUntil([&] { return resultGoneOn != 0 && closureGoneOn != 0; }, ENDS_WITHIN_MS));
  EXPECT_EQ(resultGoneOn.load(), workThread.load());
  EXPECT_EQ(closureGoneOn.load(), workThread.load());
  EXPECT_NE(workThread.load(), GetCurrentThreadId());
  EXPECT_TRUE(WaitUntil([] { return win::RunWithinThreads() == 0; }, ENDS_WITHIN_MS));
}

TEST(RunWithin, AWorkThatThrowsGivesNothing) {
  const ULONGLONG start = GetTickCount64();
  const auto result = win::RunWithin(20000, []() -> int { throw std::runtime_error("failed"); });
  EXPECT_FALSE(result.has_value());
  EXPECT_LT(GetTickCount64() - start, 10000u) << "the caller waited for the limit";
}

// RUN_WITHIN_THREADS works that never end in time fill the places; the next
// call fails at once and runs nothing. Once they end, the places are free.
TEST(RunWithin, PastTheCapACallFailsAtOnceAndRunsNothing) {
  const win::KernelHandle release = NewEvent();
  for (int i = 0; i < win::RUN_WITHIN_THREADS; ++i)
    EXPECT_FALSE(win::RunWithin(50, [&] { return WaitForSingleObject(release.get(), 20000); }));
  EXPECT_EQ(win::RunWithinThreads(), win::RUN_WITHIN_THREADS);
  std::atomic<bool> ran{false};
  EXPECT_FALSE(win::RunWithin(5000, [&] { return ran = true; }));
  Sleep(100);
  EXPECT_FALSE(ran.load()) << "no thread is started past the cap";

  SetEvent(release.get());
  ASSERT_TRUE(WaitUntil([] { return win::RunWithinThreads() == 0; }, ENDS_WITHIN_MS));
  EXPECT_EQ(win::RunWithin(5000, [] { return 7; }), 7);
}

}  // namespace
