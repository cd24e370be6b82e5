#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a 32-bit Windows program under Wine in a private prefix (made on first
# use), with the Chinese ANSI code page, and returns the program's exit code.
# Without a display, the program gets one from Xvfb.
set -u
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -f "$prefix/.tuvalen-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.tuvalen-ready" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.tuvalen-ready"
    fi
  ) 9>"$prefix.lock"
fi

if [ "${1:-}" = "--prepare" ]; then
  # Keeps one wineserver for the prefix so later programs start quickly. Its
  # helper processes are started here with no terminal or pipe to inherit, or
  # they would hold a test runner's output pipe open.
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$prefix" "$@"
fi
exec wine "$@"
