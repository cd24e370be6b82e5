// The matching half of a collection run: pages fetched by the run's thread
// are searched for pack links on a thread of its own, so the next page is
// fetched while the last one is matched.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "text/Text.h"
#include "win/UniqueHandle.h"

class PageMatcher {
 public:
  // Starts the matching thread; it builds one regular-expression object for
  // the run and searches every page with `pattern`.
  explicit PageMatcher(std::string pattern);
  // Finishes: waits until every page handed over is matched.
  ~PageMatcher();
  PageMatcher(const PageMatcher&) = delete;
  PageMatcher& operator=(const PageMatcher&) = delete;

  // Hands over a page's body, in page order. Waits while MAX_WAITING pages
  // wait already, so the run is never far ahead of the list.
  void Add(ByteSet body);
  // Waits until every page handed over is matched and its rows queued for
  // the list (AppendPackRows); afterwards nothing more is matched.
  void Finish();

 private:
  static constexpr std::size_t MAX_WAITING = 2;

  static DWORD WINAPI Run(void* self);
  void MatchPages();
  std::optional<ByteSet> Next();

  const std::string pattern_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<ByteSet> waiting_;
  bool finishing_ = false;
  bool stopped_ = false;  // the matching thread is gone, or never came
  win::KernelHandle thread_;
};
