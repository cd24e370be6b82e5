// Work the caller waits for only so long: for calls that no option can bound
// (under Wine, a WinINet request whose server never answers).
//
// The work runs on a thread of its own, lent by the system's thread pool (a
// thread made for each call cost about 5 ms under Wine, two of them for each
// pack a queue downloads), and the caller takes its result if it comes within
// the limit. Meanwhile the caller's thread dispatches its
// messages through the one drain (win/MessagePump.h), so a window it owns
// keeps answering, and any of its handlers may run inside the wait (a
// handler that waits in turn included). Past the limit the caller leaves:
// the work goes on alone with everything it holds (its closure, and a result
// that comes late), and lets it go on its own thread when it ends.
//
// A thread left behind by a server that never answers lives until the
// server closes, or until the receive timeout of its request passes (the
// archive's is a chunk's, 50 minutes). So that such threads cannot pile up,
// at most RUN_WITHIN_THREADS run at any time, the waited-for ones and those
// left behind together: past that a new call fails at once, starting nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "win/UniqueHandle.h"

namespace win {

// The most threads of work that run at once.
inline constexpr int RUN_WITHIN_THREADS = 4;

// How many threads of work run now (waited for, or left behind).
int RunWithinThreads();

namespace detail {

// One of the RUN_WITHIN_THREADS places, taken when the cap allows; given back
// when the owner goes, unless it was handed over to the thread, which gives
// it back with EndOfThread as the very last thing it does.
class ThreadPlace {
 public:
  ThreadPlace();
  ~ThreadPlace();
  ThreadPlace(const ThreadPlace&) = delete;
  ThreadPlace& operator=(const ThreadPlace&) = delete;
  explicit operator bool() const { return held_; }
  void HandOver() { held_ = false; }
  static void EndOfThread();

 private:
  bool held_;
};

// Waits until `ended` is set or `limitMs` has passed, dispatching the calling
// thread's messages meanwhile.
void WaitDispatching(HANDLE ended, DWORD limitMs);

// Shared by the caller and the thread; the last of the two lets it go.
template <typename Work>
struct Within {
  using Result = std::invoke_result_t<Work&>;

  explicit Within(Work w) : work(std::move(w)) {}

  static void CALLBACK Run(PTP_CALLBACK_INSTANCE instance, LPVOID parameter) {
    // The pool lends other callbacks other threads while this one may wait.
    CallbackMayRunLong(instance);
    // Destroyed last: the place comes back once the thread holds nothing.
    struct PlaceBack {
      ~PlaceBack() { ThreadPlace::EndOfThread(); }
    } placeBack;
    const std::unique_ptr<std::shared_ptr<Within>> own(static_cast<std::shared_ptr<Within>*>(parameter));
    Within& within = **own;
    std::optional<Result> result;
    try {
      result.emplace(within.work());
    } catch (...) {
      // Failed work has no result, as work that came too late.
    }
    {
      const std::lock_guard hold(within.lock);
      if (!within.abandoned) within.result = std::move(result);
    }
    SetEvent(within.ended.get());
  }

  Work work;
  KernelHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  bool abandoned = false;  // the caller left: a late result stays with the thread
  std::optional<Result> result;
};

}  // namespace detail

// Runs `work` on a thread of its own and waits for it at most `limitMs`,
// dispatching the calling thread's messages meanwhile. Its result; nothing
// when it did not end in time, threw, or no thread could be started (or
// RUN_WITHIN_THREADS run already).
template <typename Work>
std::optional<std::invoke_result_t<Work&>> RunWithin(DWORD limitMs, Work work) {
  using Within = detail::Within<Work>;
  detail::ThreadPlace place;
  if (!place) return std::nullopt;
  auto within = std::make_shared<Within>(std::move(work));
  if (!within->ended) return std::nullopt;
  auto forThread = std::make_unique<std::shared_ptr<Within>>(within);
  if (!TrySubmitThreadpoolCallback(&Within::Run, forThread.get(), nullptr)) return std::nullopt;
  static_cast<void>(forThread.release());  // the thread holds its share now
  place.HandOver();                        // and gives the place back when it ends
  detail::WaitDispatching(within->ended.get(), limitMs);
  const std::lock_guard hold(within->lock);
  within->abandoned = true;
  return std::move(within->result);
}

}  // namespace win
