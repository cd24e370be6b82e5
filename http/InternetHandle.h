// Move-only owner of one HINTERNET, closed through the table it came from.
#pragma once

#include <utility>

#include "http/WinInetApi.h"

class InternetHandle {
 public:
  InternetHandle(const WinInetApi& api, HINTERNET handle) : api_(&api), handle_(handle) {}
  // The moved-from object holds null, so its destructor and Close do nothing.
  InternetHandle(InternetHandle&& other) noexcept
      : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    // Without this test, a self-move would close the handle and then keep only the null taken from
    // itself.
    if (this != &other) {
      Close();
      api_ = other.api_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() { Close(); }

  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void Close() {
    // The handle is nulled before the call, so a second Close does nothing.
    if (handle_ != nullptr) api_->InternetCloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  const WinInetApi* api_;
  HINTERNET handle_;
};
