// The matching half of a collection run: pages fetched by the run's thread
// are searched for pack links on a thread of its own, so the next page is
// fetched while the last one is matched.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"
#include "win/UniqueHandle.h"

// A pack found on a catalogue page: group 1 and group 2 of one match.
struct PackRow {
  std::string id;
  std::string name;
};

// Where a page's rows go once it is matched: called on the matching thread,
// once per page (with no rows for a page without packs), in page order.
using PackRowSink = std::function<void(std::vector<PackRow> rows)>;

class PageMatcher {
 public:
  // Starts the matching thread; it builds one regular-expression object for
  // the run, searches every page with `pattern` and hands each page's rows
  // to `sink`.
  PageMatcher(std::string pattern, PackRowSink sink);
  // Finishes: waits until every page handed over is matched.
  ~PageMatcher();
  PageMatcher(const PageMatcher&) = delete;
  PageMatcher& operator=(const PageMatcher&) = delete;

  // Hands over a page's body, in page order. Waits while MAX_WAITING pages
  // wait already, so the run is never far ahead of the list.
  void Add(ByteSet body);
  // Waits until every page handed over is matched and its rows handed to
  // the sink; afterwards nothing more is matched.
  void Finish();

 private:
  static constexpr std::size_t MAX_WAITING = 2;

  static DWORD WINAPI Run(void* self);
  void MatchPages();
  std::optional<ByteSet> Next();

  const std::string pattern_;
  const PackRowSink sink_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<ByteSet> waiting_;
  bool finishing_ = false;
  bool stopped_ = false;  // the matching thread is gone, or never came
  win::KernelHandle thread_;
};
