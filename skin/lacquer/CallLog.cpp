// The call log of the library's test build: each call into the two skinning
// functions, kept so that the program's tests can check the exact arguments
// the program passes. Built only with LACQUER_CALL_LOG (LacquerCallLog.def
// adds the two exports below); the library the program carries has none of it.
#include "skin/lacquer/Lacquer.h"

namespace lacquer {

namespace {

constexpr int LOGGED_CALLS = 64;
constexpr int CALL_FIELDS = 7;  // which function, then up to six arguments
DWORD_PTR g_calls[LOGGED_CALLS][CALL_FIELDS];
int g_callCount;

}  // namespace

void RecordCall(DWORD function, DWORD_PTR a1, DWORD_PTR a2, DWORD_PTR a3, DWORD_PTR a4, DWORD_PTR a5,
                DWORD_PTR a6) {
  DWORD_PTR* call = g_calls[g_callCount % LOGGED_CALLS];
  call[0] = function;
  call[1] = a1;
  call[2] = a2;
  call[3] = a3;
  call[4] = a4;
  call[5] = a5;
  call[6] = a6;
  ++g_callCount;
}

void ForgetCalls() { g_callCount = 0; }

}  // namespace lacquer

using namespace lacquer;

// How many calls the two skinning functions have received since the library
// was mapped.
extern "C" DWORD WINAPI Lacquer_CallCount() { return static_cast<DWORD>(g_callCount); }

// Field `field` of call `index` (0-based, among the last 64 calls): field 0
// is 1 for Lacquer_AttachRes and 2 for Lacquer_SetWindowAlpha, fields 1 to 6
// are its arguments. 0 for a call not (or no longer) recorded.
extern "C" DWORD_PTR WINAPI Lacquer_CallArgument(DWORD index, DWORD field) {
  if (index >= static_cast<DWORD>(g_callCount) || g_callCount - index > LOGGED_CALLS ||
      field >= CALL_FIELDS) {
    return 0;
  }
  return g_calls[index % LOGGED_CALLS][field];
}
