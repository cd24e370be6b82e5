#include "skin/CallAddress.h"

#if defined(__i386__)

// cdecl entry: [ebp+8] is the address, [ebp+12] .. [ebp+48] are a1 .. a10.
// ebx, esi and edi are saved as well, so a callee that breaks the convention
// for them cannot harm the caller; esp comes back from ebp whatever the
// callee popped.
__asm__(
    ".text\n"
    ".p2align 4\n"
    "tuvalen_call_address:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl 48(%ebp)\n"
    "  pushl 44(%ebp)\n"
    "  pushl 40(%ebp)\n"
    "  pushl 36(%ebp)\n"
    "  pushl 32(%ebp)\n"
    "  pushl 28(%ebp)\n"
    "  pushl 24(%ebp)\n"
    "  pushl 20(%ebp)\n"
    "  pushl 16(%ebp)\n"
    "  pushl 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");
#define CALL_ADDRESS_CONVENTION __attribute__((cdecl))

#elif defined(__x86_64__) && defined(_WIN64)

// Entered by the same convention it calls with: the address in rcx, a1 to a3
// in rdx, r8 and r9, a4 to a10 in the caller's stack slots 5 to 11, which lie
// at [rbp+48] .. [rbp+96] once rbp is pushed. The frame below holds 32 bytes
// of shadow space and a5 .. a10; with the pushed rbp on top of the return
// address, 80 bytes keep rsp 16-byte aligned at the call. The unwind
// directives let the system walk the stack through this frame.
__asm__(
    ".text\n"
    ".p2align 4\n"
    ".def tuvalen_call_address; .scl 3; .type 32; .endef\n"
    ".seh_proc tuvalen_call_address\n"
    "tuvalen_call_address:\n"
    "  pushq %rbp\n"
    "  .seh_pushreg %rbp\n"
    "  movq %rsp, %rbp\n"
    "  .seh_setframe %rbp, 0\n"
    "  subq $80, %rsp\n"
    "  .seh_stackalloc 80\n"
    "  .seh_endprologue\n"
    "  movq %rcx, %r10\n"
    "  movq %rdx, %rcx\n"
    "  movq %r8, %rdx\n"
    "  movq %r9, %r8\n"
    "  movq 48(%rbp), %r9\n"
    "  movq 56(%rbp), %rax\n"
    "  movq %rax, 32(%rsp)\n"
    "  movq 64(%rbp), %rax\n"
    "  movq %rax, 40(%rsp)\n"
    "  movq 72(%rbp), %rax\n"
    "  movq %rax, 48(%rsp)\n"
    "  movq 80(%rbp), %rax\n"
    "  movq %rax, 56(%rsp)\n"
    "  movq 88(%rbp), %rax\n"
    "  movq %rax, 64(%rsp)\n"
    "  movq 96(%rbp), %rax\n"
    "  movq %rax, 72(%rsp)\n"
    "  callq *%r10\n"
    "  movq %rbp, %rsp\n"
    "  popq %rbp\n"
    "  retq\n"
    ".seh_endproc\n");
#define CALL_ADDRESS_CONVENTION  // the platform's one convention

#else
#error "CallAddress exists for Windows on 32-bit x86 and on x86-64 only"
#endif

extern "C" std::uintptr_t TuvalenCallAddress(
    std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
    std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
    std::uintptr_t) __asm__("tuvalen_call_address") CALL_ADDRESS_CONVENTION;

std::uintptr_t CallAddress(std::uintptr_t address, std::uintptr_t a1, std::uintptr_t a2, std::uintptr_t a3,
                           std::uintptr_t a4, std::uintptr_t a5, std::uintptr_t a6, std::uintptr_t a7,
                           std::uintptr_t a8, std::uintptr_t a9, std::uintptr_t a10) {
  return TuvalenCallAddress(address, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
