#!/usr/bin/env bash
# Configures and builds the five trees under build/: win32 and win64 (the
# program and everything under Wine, for 32-bit x86 and for x86-64), native
# (plain computation under ASan/UBSan), native-i386 (the same plain
# computation built for 32-bit x86 Linux, under UBSan; run by qemu-i386 where
# the machine executes no 32-bit code) and fuzz (libFuzzer targets with
# clang), one after the other (tools/build-tree.sh). Extra arguments go to
# every configure step.
set -euo pipefail
cd "$(dirname "$0")"

for tree in win32 win64 native native-i386 fuzz; do
  ./build-tree.sh "$tree" "$@"
done
