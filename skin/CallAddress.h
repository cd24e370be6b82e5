// CallAddress: calls code at a computed 32-bit address (i686 Windows only).
//
// Ten 32-bit arguments go on the stack as the standard 32-bit conventions
// lay them out (a1 lowest); the callee's 32-bit result comes back. The
// caller's stack pointer is restored from its own frame afterwards, so stdcall
// and cdecl callees that read fewer than ten arguments both work. Callers put
// their meaningful arguments first and leave the rest 0.
#pragma once

#include <cstdint>

std::uint32_t CallAddress(std::uint32_t address, std::uint32_t a1 = 0, std::uint32_t a2 = 0,
                          std::uint32_t a3 = 0, std::uint32_t a4 = 0, std::uint32_t a5 = 0,
                          std::uint32_t a6 = 0, std::uint32_t a7 = 0, std::uint32_t a8 = 0,
                          std::uint32_t a9 = 0, std::uint32_t a10 = 0);
