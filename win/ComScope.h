// COM (or OLE) for the calling thread for as long as the owner lives:
// CoInitialize (a single-threaded apartment) or OleInitialize on
// construction, and its balance on destruction only when that call counted
// (S_OK or S_FALSE). A thread that already sits in the multithreaded
// apartment (RPC_E_CHANGED_MODE) can use COM all the same, but its state is
// left alone.
#pragma once

#include <objbase.h>
#include <ole2.h>

namespace win {

template <auto Initialize, auto Uninitialize>
class InitializedScope {
 public:
  InitializedScope() : result_(Initialize(nullptr)) {}
  ~InitializedScope() {
    if (SUCCEEDED(result_)) Uninitialize();
  }
  InitializedScope(const InitializedScope&) = delete;
  InitializedScope& operator=(const InitializedScope&) = delete;

 private:
  HRESULT result_;
};

using ComScope = InitializedScope<CoInitialize, CoUninitialize>;
using OleScope = InitializedScope<OleInitialize, OleUninitialize>;

}  // namespace win
