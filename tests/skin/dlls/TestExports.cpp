// A test DLL for the loader under Wine: weighted sums with 2 to 10
// pointer-sized arguments in both 32-bit calling conventions (one convention
// on x86-64; the weights reveal the argument order), a global whose address
// needs relocation, an import from kernel32, the stack's alignment as a
// callee sees it, a record of its entry point calls and a call back into the
// program. Entered through its own entry point, no C runtime.
#include <windows.h>

namespace {
DWORD g_attachCalls;
DWORD_PTR g_lastHandle = ~DWORD_PTR{0};
DWORD g_global = 0x600DF00D;
}  // namespace

#define ARGS2 DWORD_PTR a1, DWORD_PTR a2
#define ARGS3 ARGS2, DWORD_PTR a3
#define ARGS4 ARGS3, DWORD_PTR a4
#define ARGS5 ARGS4, DWORD_PTR a5
#define ARGS6 ARGS5, DWORD_PTR a6
#define ARGS7 ARGS6, DWORD_PTR a7
#define ARGS8 ARGS7, DWORD_PTR a8
#define ARGS9 ARGS8, DWORD_PTR a9
#define ARGS10 ARGS9, DWORD_PTR a10
#define SUM2 a1 + 2 * a2
#define SUM3 SUM2 + 3 * a3
#define SUM4 SUM3 + 4 * a4
#define SUM5 SUM4 + 5 * a5
#define SUM6 SUM5 + 6 * a6
#define SUM7 SUM6 + 7 * a7
#define SUM8 SUM7 + 8 * a8
#define SUM9 SUM8 + 9 * a9
#define SUM10 SUM9 + 10 * a10
#define SUMS(n)                                                     \
  extern "C" DWORD_PTR WINAPI StdSum##n(ARGS##n) { return SUM##n; } \
  extern "C" DWORD_PTR __cdecl CdeclSum##n(ARGS##n) { return SUM##n; }

SUMS(2)
SUMS(3)
SUMS(4)
SUMS(5)
SUMS(6)
SUMS(7)
SUMS(8)
SUMS(9)
SUMS(10)

extern "C" DWORD_PTR WINAPI GlobalAddress() { return reinterpret_cast<DWORD_PTR>(&g_global); }
extern "C" DWORD WINAPI GlobalValue() { return g_global; }
extern "C" DWORD WINAPI ProcessIdThroughImport() { return GetCurrentProcessId(); }
extern "C" DWORD WINAPI AttachCalls() { return g_attachCalls; }
extern "C" DWORD_PTR WINAPI LastEntryHandle() { return g_lastHandle; }

// Calls callback(value + 1) from a frame that keeps values on its stack across
// the call: an exception leaving the callback has to unwind through this
// frame, which takes its unwind data.
extern "C" DWORD_PTR WINAPI CallsBack(DWORD_PTR(WINAPI* callback)(DWORD_PTR), DWORD_PTR value) {
  volatile DWORD_PTR kept[4] = {value, value + 1, value + 2, value + 3};
  const DWORD_PTR result = callback(kept[1]);
  return result + kept[0] + kept[3];
}

// How far the stack pointer lay off the alignment the calling convention
// promises at a call: 16 bytes on x86-64, 4 on 32-bit x86. In assembly, since
// compiled code takes that promise for granted. (StackMisalignment takes no
// arguments and returns a DWORD.)
#if defined(__x86_64__)
__asm__(
    ".text\n"
    ".globl StackMisalignment\n"
    "StackMisalignment:\n"
    "  leaq 8(%rsp), %rax\n"  // above the return address: the stack pointer at the call
    "  andl $15, %eax\n"
    "  ret\n");
#else
__asm__(
    ".text\n"
    ".globl _StackMisalignment@0\n"
    "_StackMisalignment@0:\n"
    "  leal 4(%esp), %eax\n"
    "  andl $3, %eax\n"
    "  ret\n");
#endif

extern "C" BOOL WINAPI TestEntry(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) ++g_attachCalls;
  g_lastHandle = reinterpret_cast<DWORD_PTR>(instance);
  return TRUE;
}
