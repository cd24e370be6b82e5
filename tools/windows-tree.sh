#!/usr/bin/env bash
# windows-tree.sh: the Windows build tree whose programs this machine runs,
# as ./run.sh picks it: build/win32 where the machine executes 32-bit x86
# programs (tools/runs-32bit.sh), else build/win64. The benchmarks take it
# when they are given no tree.
cd "$(dirname "$0")/.."
if ./tools/runs-32bit.sh >/dev/null; then echo build/win32; else echo build/win64; fi
