// COM for the calling thread for as long as the owner lives: CoInitialize
// (a single-threaded apartment) on construction, and its balance on
// destruction only when that call counted (S_OK or S_FALSE). A thread that
// already sits in the multithreaded apartment (RPC_E_CHANGED_MODE) can use
// COM all the same, but its state is left alone.
#pragma once

#include <objbase.h>

namespace win {

class ComScope {
 public:
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

}  // namespace win
