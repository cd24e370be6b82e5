// Redirects this test program's own calls to a system function, for as long
// as the patch lives, by rewriting the function's slots in the program's
// import table. The code under test is unchanged: only the test program's
// table of addresses is, so this can count calls that the product makes.
#pragma once

#include <windows.h>

namespace testsupport {

class ImportPatch {
 public:
  ImportPatch(const char* library, const char* function, const void* replacement);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  // How many import slots were redirected (0: the program does not import it).
  int Slots() const { return slots_; }
  // The function's own address, for the replacement to call on.
  template <typename Function>
  Function Original() const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(original_));
  }

 private:
  void Write(const void* from, const void* to);
  FARPROC original_ = nullptr;
  const void* replacement_;
  int slots_ = 0;
};

}  // namespace testsupport
