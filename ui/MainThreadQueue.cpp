// The queue by which other threads hand steps to the main thread
// (RunOnMainThread, PostToMainThread in ControlAccess.h).
//
// Both kinds of step wait in one queue, in the order they were queued, and
// the main thread takes them from its front. A waited request lives on its
// thread's stack; that thread sends the main window a wake and, when the send
// returns, either finds its request run or takes it back (the window is gone).
// A posted step is owned by the queue and has a posted wake of its own, so it
// runs where that wake comes in the window's message queue: a window message
// posted after it (a close, say) comes after it. The wakes carry nothing, so
// one from another program runs only what this process queued.
//
// The queue counts the posted wakes on their way. A wake that could not be
// posted is made up for by the next one served, so no posted step is left
// without a wake while the window lives.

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
  void Add(Request& request) {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back(Entry{&request, {}});
  }

  // Queues a posted step and returns the window to post its wake to; null
  // when there is no main window, and the step stays with the caller. The
  // window is looked at under the lock, so nothing is queued for a window
  // after DropPosted.
  HWND Post(std::function<void()>& step) {
    std::lock_guard<std::mutex> hold(lock_);
    HWND main = ui::MainWindowHandle();
    if (!main) return nullptr;
    entries_.push_back(Entry{nullptr, std::move(step)});
    ++postedSteps_;
    ++wakesOnTheWay_;
    return main;
  }

  void WakeNotPosted() {
    std::lock_guard<std::mutex> hold(lock_);
    if (wakesOnTheWay_ > 0) --wakesOnTheWay_;
  }

  // A posted wake: runs the front of the queue up to the first posted step.
  // Returns the window to post one more wake to when posted steps outnumber
  // the wakes on their way (one could not be posted), else null.
  HWND ServePosted() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (wakesOnTheWay_ > 0) --wakesOnTheWay_;
    }
    for (Entry entry; Take(entry);) {
      Run(entry);
      if (!entry.waiting) break;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (postedSteps_ <= wakesOnTheWay_) return nullptr;
    ++wakesOnTheWay_;
    return ui::MainWindowHandle();
  }

  // A sent wake: runs every entry queued when it came, the sender's included.
  void ServeSent() {
    std::size_t count = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      count = entries_.size();
    }
    for (Entry entry; count > 0 && Take(entry); --count) Run(entry);
  }

  // After the wake was sent: takes back a request the main thread did not
  // reach (the window is gone), or waits for one it is still running (it
  // began on another message and the main thread served ours meanwhile).
  void WithdrawOrWait(Request& request) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!request.taken) {
      std::erase_if(entries_, [&request](const Entry& entry) { return entry.waiting == &request; });
      return;
    }
    finished_.wait(hold, [&request] { return request.done; });
  }

  void DropPosted() {
    std::deque<Entry> dropped;  // destroyed once the lock is let go
    std::lock_guard<std::mutex> hold(lock_);
    std::deque<Entry> kept;
    for (Entry& entry : entries_) (entry.waiting ? kept : dropped).push_back(std::move(entry));
    entries_.swap(kept);
    postedSteps_ = 0;
    wakesOnTheWay_ = 0;
  }

 private:
  bool Take(Entry& entry) {
    std::lock_guard<std::mutex> hold(lock_);
    if (entries_.empty()) return false;
    entry = std::move(entries_.front());
    entries_.pop_front();
    if (entry.waiting)
      entry.waiting->taken = true;
    else
      --postedSteps_;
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
  std::size_t postedSteps_ = 0;    // posted steps in entries_
  std::size_t wakesOnTheWay_ = 0;  // posted wakes not served yet
};

MainThreadQueue g_queue;

void PostWake(HWND main) {
  if (main && !PostMessageA(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0)) g_queue.WakeNotPosted();
}

}  // namespace

void RunOnMainThread(void (*work)(void*), void* context) {
  HWND main = ui::MainWindowHandle();
  if (!main) return;
  if (GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId()) {
    work(context);
    return;
  }
  Request request{work, context};
  g_queue.Add(request);
  SendMessageA(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0);
  g_queue.WithdrawOrWait(request);
}

void PostToMainThread(std::function<void()> step) { PostWake(g_queue.Post(step)); }

void ServeQueuedRequests() {
  // A wake from a thread of this or another process that waits for the answer.
  if (InSendMessage())
    g_queue.ServeSent();
  else
    PostWake(g_queue.ServePosted());
}

void DropQueuedSteps() { g_queue.DropPosted(); }

}  // namespace controls
