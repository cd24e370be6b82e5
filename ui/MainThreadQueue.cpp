// The queue by which other threads hand steps to the main thread
// (RunOnMainThread, PostToMainThread in ControlAccess.h).
//
// Both kinds of step wait in one queue, in the order they were queued. A
// waited request lives on its thread's stack; that thread sends the main
// window a wake and, when the send returns, finds its request run or takes it
// back (the window is gone). A posted step is owned by the queue and posts a
// wake of its own. Every wake, sent or posted, runs the steps queued when it
// is served, from the front: a step never runs later than its own wake, so a
// window message posted after it (a close, say) comes after it, and a sent
// wake does not overtake the posted steps before it. The wakes carry nothing,
// so one from another program only runs sooner what this process queued.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "ui/ControlAccess.h"
#include "ui/MainControls.h"
#include "ui/PrivateMessages.h"

namespace controls {

namespace {

struct Request {
  void (*work)(void*);
  void* context;
  bool taken = false;
  bool done = false;
};

// A place in the queue: a request its thread waits for, or a posted step.
struct Entry {
  Request* waiting = nullptr;
  std::function<void()> posted;
};

class MainThreadQueue {
 public:
  // Queues the entry and returns the window to wake; null when there is no
  // main window, and nothing is queued. The window is looked at under the
  // lock, so nothing stays queued for a window after DropPosted.
  HWND Add(Entry& entry) {
    std::lock_guard<std::mutex> hold(lock_);
    HWND main = ui::MainWindowHandle();
    if (main) entries_.push_back(std::move(entry));
    return main;
  }

  // Runs the entries queued when it is called; those queued meanwhile wait
  // for their own wakes.
  void Serve() {
    std::size_t count = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      count = entries_.size();
    }
    for (Entry entry; count > 0 && Take(entry); --count) Run(entry);
  }

  // After the wake was sent: takes back a request the main thread did not
  // reach (the window is gone), or waits for one it is still running.
  void WithdrawOrWait(Request& request) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!request.taken) {
      std::erase_if(entries_, [&request](const Entry& entry) { return entry.waiting == &request; });
      return;
    }
    finished_.wait(hold, [&request] { return request.done; });
  }

  // Drops the posted steps unrun; what they hold is freed once the lock is
  // let go (it may be anything).
  void DropPosted() {
    std::deque<Entry> dropped;
    std::lock_guard<std::mutex> hold(lock_);
    std::deque<Entry> kept;
    for (Entry& entry : entries_) (entry.waiting ? kept : dropped).push_back(std::move(entry));
    entries_.swap(kept);
  }

 private:
  bool Take(Entry& entry) {
    std::lock_guard<std::mutex> hold(lock_);
    if (entries_.empty()) return false;
    entry = std::move(entries_.front());
    entries_.pop_front();
    if (entry.waiting) entry.waiting->taken = true;
    return true;
  }

  // A step that throws counts as run: a waiting thread must not wait for ever.
  void Run(Entry& entry) {
    if (!entry.waiting) {
      try {
        entry.posted();
      } catch (...) {
      }
      entry.posted = nullptr;  // what it holds goes now, not with the next step
      return;
    }
    try {
      entry.waiting->work(entry.waiting->context);
    } catch (...) {
    }
    std::lock_guard<std::mutex> hold(lock_);
    entry.waiting->done = true;
    finished_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable finished_;
  std::deque<Entry> entries_;
};

MainThreadQueue g_queue;

}  // namespace

void RunOnMainThread(void (*work)(void*), void* context) {
  HWND main = ui::MainWindowHandle();
  if (!main) return;
  if (GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId()) {
    work(context);
    return;
  }
  Request request{work, context};
  Entry entry{&request, {}};
  main = g_queue.Add(entry);
  if (!main) return;
  SendMessageW(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0);
  g_queue.WithdrawOrWait(request);
}

void PostToMainThread(std::function<void()> step) {
  Entry entry{nullptr, std::move(step)};
  HWND main = g_queue.Add(entry);
  // The main thread's queue of posted messages is full: a sent wake runs the
  // step (and those before it) as soon as the main thread takes messages.
  if (main && !PostMessageW(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0))
    SendMessageW(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0);
}

void ServeQueuedRequests() { g_queue.Serve(); }

void DropQueuedSteps() { g_queue.DropPosted(); }

}  // namespace controls
