// The one move-only owner of a system handle: kernel objects, find handles,
// WinINet handles. What closes a handle is the owner's second parameter, a
// function object, so a handle that came through a table of functions (as
// WebFetch's do) is closed through that same table.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

// Closes a handle with the system function `Close` (CloseHandle, FindClose,
// InternetCloseHandle, ...).
template <auto Close>
struct CloseWith {
  template <typename Handle>
  void operator()(Handle handle) const {
    Close(handle);
  }
};

// Null is "no handle"; a function that fails with INVALID_HANDLE_VALUE is
// taken in through OwnFile (or the like), never directly.
template <typename Handle, typename Closer>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle, Closer closer = Closer()) : handle_(handle), closer_(closer) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()), closer_(other.closer_) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      closer_ = other.closer_;
      handle_ = other.release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Handle release() { return std::exchange(handle_, nullptr); }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) closer_(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
  [[no_unique_address]] Closer closer_{};
};

// Kernel objects: files, threads, timers.
using KernelHandle = UniqueHandle<HANDLE, CloseWith<CloseHandle>>;
// A directory listing from FindFirstFileA.
using FindHandle = UniqueHandle<HANDLE, CloseWith<FindClose>>;

// A file handle from CreateFileA, whose failure is INVALID_HANDLE_VALUE.
inline KernelHandle OwnFile(HANDLE file) {
  return KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace win
