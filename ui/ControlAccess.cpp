#include "ui/ControlAccess.h"

#include <commctrl.h>

#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "text/CodePage.h"
#include "ui/MainControls.h"
#include "ui/PrivateMessages.h"

namespace controls {

namespace {

// A step another thread asked the main thread to run. It lives on the asking
// thread's stack until the main thread has run it or it was withdrawn.
struct Request {
  void (*work)(void*);
  void* context;
  bool taken = false;
  bool done = false;
};

// The requests of other threads that wait for the main thread. The message
// that wakes the main window carries nothing: the main thread runs only what
// is queued here, so a message from anywhere else (another program on the
// desktop included) makes it run nothing it was not asked to by this process.
class RequestQueue {
 public:
  void Add(Request& request) {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back(&request);
  }

  // Runs every queued request. A step that throws counts as run: its thread
  // must not wait for ever.
  void Serve() {
    while (Request* request = Take()) {
      try {
        request->work(request->context);
      } catch (...) {
      }
      std::lock_guard<std::mutex> hold(lock_);
      request->done = true;
      finished_.notify_all();
    }
  }

  // After the message was sent: takes back a request the main thread did not
  // reach (the window is gone), or waits for one it is still running (it
  // began on another message and the main thread served ours meanwhile).
  void WithdrawOrWait(Request& request) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!request.taken) {
      std::erase(waiting_, &request);
      return;
    }
    finished_.wait(hold, [&request] { return request.done; });
  }

 private:
  Request* Take() {
    std::lock_guard<std::mutex> hold(lock_);
    if (waiting_.empty()) return nullptr;
    Request* request = waiting_.front();
    waiting_.pop_front();
    request->taken = true;
    return request;
  }

  std::mutex lock_;
  std::condition_variable finished_;
  std::deque<Request*> waiting_;
};

RequestQueue g_requests;

}  // namespace

std::string Text(HWND control) {
  int length = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied =
      static_cast<int>(SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text::WideToGbk(text);
}

void SetText(HWND control, std::string_view text) {
  const std::wstring wide = text::GbkToWide(text);
  SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int AppendEmptyRow(HWND list) { return AppendRow(list, ""); }

int AppendRow(HWND list, std::string_view firstCell) {
  std::wstring wide = text::GbkToWide(firstCell);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = INT_MAX;  // at the end
  item.pszText = wide.data();
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

std::string CellText(HWND list, int row, int column) {
  // The list view copies at most the buffer it is given; grow until it fits.
  for (std::size_t size = 256; size <= (1u << 20); size *= 4) {
    std::wstring text(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(size);
    int copied = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (copied < static_cast<int>(size) - 1) {
      text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
      return text::WideToGbk(text);
    }
  }
  return {};
}

void SetCellText(HWND list, int row, int column, std::string_view text) {
  std::wstring wide = text::GbkToWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void RunOnMainThread(void (*work)(void*), void* context) {
  HWND main = ui::MainWindowHandle();
  if (!main) return;
  if (GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId()) {
    work(context);
    return;
  }
  Request request{work, context};
  g_requests.Add(request);
  SendMessageW(main, WM_APP_RUN_ON_MAIN_THREAD, 0, 0);
  g_requests.WithdrawOrWait(request);
}

void ServeQueuedRequests() { g_requests.Serve(); }

}  // namespace controls
