/*
 * Searches page bodies on a thread of their own while the caller fetches more. Add queues a body
 * and blocks while MAX_WAITING are queued; the thread takes them in order through Next and hands
 * each page's rows to the sink. Finish lets the thread empty the queue, then waits for it to end;
 * the destructor calls it too.
 */
#include "catalogue/PageMatcher.h"

#include <utility>
#include <vector>

#include "regex/RegexObject.h"
#include "text/CodePage.h"
#include "win/StartThread.h"

PageMatcher::PageMatcher(std::string pattern, PackRowSink sink)
    : pattern_(std::move(pattern)), sink_(std::move(sink)) {
  thread_ = StartThread(Run, this);
  if (!thread_) stopped_ = true;  // no thread to be had: pages are dropped, as unmatched
}

PageMatcher::~PageMatcher() { Finish(); }

void PageMatcher::Add(ByteSet body) {
  std::unique_lock<std::mutex> hold(lock_);
  // Waiting on stopped_ as well keeps Add from blocking forever once the thread has ended.
  changed_.wait(hold, [this] { return stopped_ || waiting_.size() < MAX_WAITING; });
  // Bodies added after Finish or after the thread stopped are dropped.
  if (stopped_ || finishing_) return;
  waiting_.push_back(std::move(body));
  changed_.notify_all();
}

void PageMatcher::Finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    finishing_ = true;
    changed_.notify_all();
  }
  if (thread_) {
    WaitForSingleObject(thread_.get(), INFINITE);
    // Resetting the handle makes a second Finish, as from the destructor, return at once.
    thread_.reset();
  }
}

std::optional<ByteSet> PageMatcher::Next() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return finishing_ || !waiting_.empty(); });
  // An empty queue is only seen here once finishing_ is set, so every body queued before Finish is
  // matched.
  if (waiting_.empty()) return std::nullopt;
  ByteSet body = std::move(waiting_.front());
  waiting_.pop_front();
  changed_.notify_all();
  return body;
}

void PageMatcher::MatchPages() {
  RegexObject regex;  // one engine owner per run, on this thread
  while (std::optional<ByteSet> body = Next()) {
    regex.Search(pattern_, text::Utf8PageText(*body));
    std::vector<PackRow> packs;
    // Matches are numbered from 1; groups 1 and 2 are the pack id and name.
    for (int j = 1, n = regex.MatchCount(); j <= n; ++j)
      packs.push_back({regex.SubMatchText(j, 1), regex.SubMatchText(j, 2)});
    sink_(std::move(packs));
  }
}

DWORD WINAPI PageMatcher::Run(void* self) {
  auto& matcher = *static_cast<PageMatcher*>(self);
  DWORD result = 0;
  try {
    matcher.MatchPages();
  } catch (...) {
    result = 1;  // the pages not yet matched add no rows
  }
  // Under the lock so that Adds blocked on a full queue wake and drop their bodies.
  std::lock_guard<std::mutex> hold(matcher.lock_);
  matcher.stopped_ = true;
  matcher.waiting_.clear();
  matcher.changed_.notify_all();
  return result;
}
