// Work the caller waits for only so long: for calls that no option can bound
// (under Wine, a WinINet request whose server never answers).
//
// The work runs on a thread of its own, and the caller takes its result if it
// comes within the limit. Past the limit the caller leaves: the work goes on
// alone with everything it holds (its closure, and a result that comes late),
// and lets it go on its own thread when it ends.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "win/StartThread.h"
#include "win/UniqueHandle.h"

namespace win {

namespace detail {

// Shared by the caller and the thread; the last of the two lets it go.
template <typename Work>
struct Within {
  using Result = std::invoke_result_t<Work&>;

  explicit Within(Work w) : work(std::move(w)) {}

  static DWORD WINAPI Run(LPVOID parameter) {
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
    return 0;
  }

  Work work;
  KernelHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  bool abandoned = false;  // the caller left: a late result stays with the thread
  std::optional<Result> result;
};

}  // namespace detail

// Runs `work` on a thread of its own and waits for it at most `limitMs`
// (blocking, without dispatching messages). Its result; nothing when it did
// not end in time, threw, or no thread could be started.
template <typename Work>
std::optional<std::invoke_result_t<Work&>> RunWithin(DWORD limitMs, Work work) {
  using Within = detail::Within<Work>;
  auto within = std::make_shared<Within>(std::move(work));
  if (!within->ended) return std::nullopt;
  auto forThread = std::make_unique<std::shared_ptr<Within>>(within);
  if (!StartThread(&Within::Run, forThread.get())) return std::nullopt;
  static_cast<void>(forThread.release());  // the thread holds its share now
  WaitForSingleObject(within->ended.get(), limitMs);
  const std::lock_guard hold(within->lock);
  within->abandoned = true;
  return std::move(within->result);
}

}  // namespace win
