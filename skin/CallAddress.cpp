#include "skin/CallAddress.h"

#if !defined(__i386__)
#error "CallAddress exists only for 32-bit x86"
#endif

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

extern "C" std::uint32_t TuvalenCallAddress(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t, std::uint32_t,
                                            std::uint32_t) __asm__("tuvalen_call_address")
    __attribute__((cdecl));

std::uint32_t CallAddress(std::uint32_t address, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                          std::uint32_t a4, std::uint32_t a5, std::uint32_t a6, std::uint32_t a7,
                          std::uint32_t a8, std::uint32_t a9, std::uint32_t a10) {
  return TuvalenCallAddress(address, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
