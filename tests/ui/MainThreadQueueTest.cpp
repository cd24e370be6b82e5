// The queue by which other threads hand steps to the main thread, with a
// plain window of this thread in the main window's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/ControlAccess.h"
#include "ui/MainControls.h"
#include "ui/PrivateMessages.h"
#include "win/UniqueHandle.h"

namespace {

LRESULT CALLBACK StandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP_RUN_ON_MAIN_THREAD) {
    controls::ServeQueuedRequests();
    return 0;
  }
  if (message == WM_NCDESTROY) ui::UnregisterMainWindow(window);
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI RunWork(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return 0;
}

// Dispatches this thread's messages until `done` or for at most 5 s.
bool PumpUntil(const std::function<bool()>& done) {
  for (ULONGLONG end = GetTickCount64() + 5000; !done();) {
    if (GetTickCount64() > end) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

class MainThreadQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA standIn{};
    standIn.lpfnWndProc = StandIn;
    standIn.hInstance = GetModuleHandleA(nullptr);
    standIn.lpszClassName = "TuvalenQueueStandIn";
    RegisterClassA(&standIn);
    window_ = CreateWindowA("TuvalenQueueStandIn", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    ui::RegisterMainWindow(window_);
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  // Runs `work` on a thread of its own; the thread's handle.
  win::KernelHandle OnWorker(std::function<void()>& work) {
    return win::KernelHandle(CreateThread(nullptr, 0, RunWork, &work, 0, nullptr));
  }

  HWND window_ = nullptr;
};

// A sent wake is served before a wake posted earlier; it still runs the
// posted step queued before its own request first.
TEST_F(MainThreadQueue, StepsRunInTheOrderTheyWereQueuedThoughTheSentWakeComesFirst) {
  std::vector<int> order;
  std::function<void()> work = [&order] {
    controls::PostToMainThread([&order] { order.push_back(1); });
    controls::RunOnMainThread([](void* o) { static_cast<std::vector<int>*>(o)->push_back(2); }, &order);
    controls::PostToMainThread([&order] { order.push_back(3); });
  };
  win::KernelHandle worker = OnWorker(work);
  ASSERT_TRUE(worker);
  // Nothing is dispatched until the worker waits in its send, so the posted
  // wake of step 1 waits behind the sent one.
  for (int i = 0; i < 500 && !(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++i) Sleep(10);
  ASSERT_TRUE(
      PumpUntil([&] { return WaitForSingleObject(worker.get(), 0) == WAIT_OBJECT_0 && order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Posted steps still queued when the window goes are freed unrun, and none is
// queued once it has gone; a worker's request without a window returns.
TEST_F(MainThreadQueue, StepsQueuedWhenTheWindowGoesAreFreedUnrun) {
  auto held = std::make_shared<int>(0);
  bool ran = false;
  std::function<void()> post = [&] { controls::PostToMainThread([held, &ran] { ran = true; }); };
  win::KernelHandle worker = OnWorker(post);
  ASSERT_EQ(WaitForSingleObject(worker.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(held.use_count(), 2) << "the queue holds the step";

  DestroyWindow(window_);
  EXPECT_EQ(held.use_count(), 1) << "the step was freed with the window";
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  EXPECT_FALSE(ran);

  bool answered = false;
  std::function<void()> late = [&] {
    controls::PostToMainThread([held] {});
    controls::RunOnMainThread([](void* a) { *static_cast<bool*>(a) = true; }, &answered);
  };
  worker = OnWorker(late);
  ASSERT_EQ(WaitForSingleObject(worker.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(held.use_count(), 1) << "nothing is queued without a window";
  EXPECT_FALSE(answered);
}

}  // namespace
