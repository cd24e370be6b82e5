// Work waited for only so long: the caller's messages are dispatched while it
// waits, a result that comes late is let go on the work's own thread, failed
// work gives nothing, and the threads that may run at once are capped for
// each server and in all.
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

// Places for the tests: two per server, three in all. Never destroyed, as
// the program's: a thread left behind gives its place back when it ends.
win::WorkPlaces& Places() {
  static win::WorkPlaces& places = *new win::WorkPlaces(2, 3);
  return places;
}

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
  const auto result = win::RunWithin(Places().Take("a"), 20000, [&] {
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
    auto result =
        win::RunWithin(Places().Take("a"), 100, [&, holds = std::make_shared<Held>(&closureGoneOn)] {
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
  EXPECT_TRUE(WaitUntil([] { return Places().Held() == 0; }, ENDS_WITHIN_MS));
}

TEST(RunWithin, AWorkThatThrowsGivesNothing) {
  const ULONGLONG start = GetTickCount64();
  const auto result =
      win::RunWithin(Places().Take("a"), 20000, []() -> int { throw std::runtime_error("failed"); });
  EXPECT_FALSE(result.has_value());
  EXPECT_LT(GetTickCount64() - start, 10000u) << "the caller waited for the limit";
}

// Works that never end in time hold their places. A server that holds all
// of its own cannot take another's: its next call fails at once and runs
// nothing, while another server's work runs. Past the places in all, every
// call fails so. Once the works end, the places are free.
TEST(RunWithin, PastTheCapsACallFailsAtOnceAndRunsNothing) {
  const win::KernelHandle release = NewEvent();
  const auto neverInTime = [&] { return WaitForSingleObject(release.get(), 20000); };
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(win::RunWithin(Places().Take("silent"), 50, neverInTime));
  EXPECT_EQ(Places().HeldBy("silent"), 2);
  std::atomic<int> ran{0};
  const auto counted = [&] { return ++ran; };
  EXPECT_FALSE(win::RunWithin(Places().Take("silent"), 5000, counted)) << "past its server's places";
  EXPECT_EQ(win::RunWithin(Places().Take("other"), 5000, counted), 1) << "another server's work runs";

  EXPECT_FALSE(win::RunWithin(Places().Take("other"), 50, neverInTime));
  EXPECT_EQ(Places().Held(), 3);
  EXPECT_FALSE(win::RunWithin(Places().Take("third"), 5000, counted)) << "past the places in all";
  EXPECT_FALSE(win::RunWithin(win::WorkPlaces::Place(), 5000, counted)) << "no place";
  Sleep(100);
  EXPECT_EQ(ran.load(), 1) << "no thread is started past a cap";

  SetEvent(release.get());
  ASSERT_TRUE(WaitUntil([] { return Places().Held() == 0; }, ENDS_WITHIN_MS));
  EXPECT_EQ(Places().HeldBy("silent"), 0);
  EXPECT_EQ(win::RunWithin(Places().Take("silent"), 5000, [] { return 7; }), 7);
}

}  // namespace
