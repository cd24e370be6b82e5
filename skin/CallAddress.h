// CallAddress: calls code at a computed address (Windows on 32-bit x86 and
// on x86-64), with ten pointer-sized arguments, and gives back the callee's
// result register.
//
// 32-bit x86: the ten arguments go on the stack as the standard 32-bit
// conventions lay them out (a1 lowest); the caller's stack pointer is
// restored from its own frame afterwards, so stdcall and cdecl callees that
// read fewer than ten arguments both work.
// x86-64: the platform's one convention: a1 to a4 in rcx, rdx, r8 and r9, a5
// to a10 on the stack above 32 bytes of shadow space, the stack 16-byte
// aligned at the call.
//
// Callers put their meaningful arguments first and leave the rest 0. A callee
// returning a 32-bit value (a BOOL, a DWORD) defines only the low 32 bits of
// the result on x86-64.
#pragma once

#include <cstdint>

std::uintptr_t CallAddress(std::uintptr_t address, std::uintptr_t a1 = 0, std::uintptr_t a2 = 0,
                           std::uintptr_t a3 = 0, std::uintptr_t a4 = 0, std::uintptr_t a5 = 0,
                           std::uintptr_t a6 = 0, std::uintptr_t a7 = 0, std::uintptr_t a8 = 0,
                           std::uintptr_t a9 = 0, std::uintptr_t a10 = 0);
