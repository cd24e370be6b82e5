#!/usr/bin/env bash
# runs-32bit.sh: exit status 0 when this machine executes 32-bit x86
# programs; 1 when it does not, with the reason on standard output. Some x86-64 kernels run 64-bit code only:
# there every i386 program fails with "Exec format error", and no 32-bit
# Windows program runs under Wine either. The question is put to the machine
# itself: a tiny static i386 Linux program that exits with code 7.
#
# TUVALEN_NO_32BIT=1 makes it answer "no" without asking, so that a machine
# that can shows what one that cannot gets (./test.sh, ./run.sh).
set -u
if [ "${TUVALEN_NO_32BIT:-}" = 1 ]; then
  echo "TUVALEN_NO_32BIT=1 makes this machine count as one that does not execute 32-bit x86 programs"
  exit 1
fi

probe=$(mktemp "${TMPDIR:-/tmp}/tuvalen-i386.XXXXXX") || exit 1
trap 'rm -f "$probe"' EXIT
{
  # ELF header: 32-bit, little-endian, executable, i386, entry 0x08048054,
  # program headers at 52, one of 32 bytes.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  # One loadable segment: the whole 96-byte file at 0x08048000, read and execute.
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
  printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
  # mov eax, 1 (exit); mov ebx, 7; int 0x80
  printf '\xb8\x01\x00\x00\x00\xbb\x07\x00\x00\x00\xcd\x80'
} >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
if [ $? -ne 7 ]; then
  echo "this machine does not execute 32-bit x86 programs"
  exit 1
fi
