#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]
# wine-run.sh PREFIX --prepare
# Runs a Windows program under Wine in a private prefix (made on first use),
# with the Chinese ANSI code page, and returns the program's exit code.
# Without a display, the program gets one from Xvfb.
#
# TUVALEN_WINE_LANG chooses the locale and with it the system's ANSI code
# page: zh_CN.UTF-8 (the default) gives 936, en_US.UTF-8 gives 1252.
#
# WINEARCH chooses the prefix and the loader: win32 (the default) for 32-bit
# programs, win64 for 64-bit ones. The loader is called directly: Debian's
# `wine` command starts the 32-bit loader whenever that is installed, even for
# a 64-bit prefix.
set -u
prefix=${1:-}
if [ -z "$prefix" ] || [ "$prefix" = / ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM [ARGS...] | wine-run.sh PREFIX --prepare" >&2
  exit 2
fi
shift
arch=${WINEARCH:-win32}
case $arch in
  win32) loader=/usr/lib/wine/wine ;;
  win64) loader=/usr/lib/wine/wine64 ;;
  *)
    echo "wine-run.sh: WINEARCH must be win32 or win64, not '$arch'" >&2
    exit 2
    ;;
esac
export WINEPREFIX=$prefix WINEARCH=$arch WINELOADER=$loader WINEDEBUG=-all
locale=${TUVALEN_WINE_LANG:-zh_CN.UTF-8}
export LANG=$locale LC_ALL=$locale
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine's own fonts (the fonts-wine package): the symbol font its window
# captions draw their buttons with, Tahoma and the rest. Wine 8 as Debian
# builds it does not find them in its data folder (/usr/share/wine/fonts):
# the caption buttons showed as the letters "0", "1" and "r". It finds them
# in the prefix's own Fonts folder, where they are linked.
link_wine_fonts() {
  local fonts=/usr/share/wine/fonts target=$prefix/drive_c/windows/Fonts font
  [ -d "$fonts" ] && [ -d "$target" ] || return 0
  for font in "$fonts"/*; do
    [ -e "$target/${font##*/}" ] || ln -s "$font" "$target/"
  done
}

# Makes the prefix; it is marked ready only when Wine made it for this
# architecture. A failed attempt leaves nothing behind but its log.
create_prefix() {
  local log=$prefix.log
  wineserver -k 2>/dev/null  # of an attempt that was cut short
  rm -rf "$prefix"
  if "$loader" wineboot -i >"$log" 2>&1 && wineserver -w && grep -q "^#arch=$arch" "$prefix/system.reg" 2>/dev/null; then
    link_wine_fonts
    touch "$prefix/.tuvalen-ready"
    return 0
  fi
  echo "wine-run.sh: could not create the $arch Wine prefix $prefix; the end of its log ($log):" >&2
  tail -n 5 "$log" >&2
  wineserver -k 2>/dev/null
  rm -rf "$prefix"
  return 1
}

if [ ! -f "$prefix/.tuvalen-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.tuvalen-ready" ] || create_prefix
  ) 9>"$prefix.lock" || exit 1
fi

if [ "${1:-}" = "--prepare" ]; then
  link_wine_fonts  # also in a prefix made before they were
  # Keeps one wineserver for the prefix so later programs start quickly. Its
  # helper processes are started here with no terminal or pipe to inherit, or
  # they would hold a test runner's output pipe open.
  wineserver -p </dev/null >/dev/null 2>&1
  "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$prefix" "$@"
fi
exec "$loader" "$@"
