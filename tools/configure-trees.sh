#!/usr/bin/env bash
# Configures and builds the five trees under build/: win32 and win64 (the
# program and everything under Wine, for 32-bit x86 and for x86-64), native
# (plain computation under ASan/UBSan), native-i386 (the same plain
# computation built for 32-bit x86 Linux, under UBSan; run by qemu-i386 where
# the machine executes no 32-bit code) and fuzz (libFuzzer targets with
# clang). Extra arguments go to every configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake "$@" >/dev/null
cmake --build build/win32
cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build build/win64
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build build/native
cmake -S . -B build/native-i386 -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake "$@" >/dev/null
cmake --build build/native-i386
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUVALEN_FUZZ=ON "$@" >/dev/null
cmake --build build/fuzz
