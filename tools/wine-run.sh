#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]
# wine-run.sh PREFIX --prepare
# wine-run.sh PREFIX --ready
# Runs a Windows program under Wine in a private prefix (made on first use),
# with the Chinese ANSI code page, and returns the program's exit code.
# Without a display, the program gets one from Xvfb. --prepare makes the
# prefix and keeps its wineserver running for the programs that follow;
# --ready only makes it, or brings it up to date after an upgrade of Wine.
#
# TUVALEN_WINE_LANG chooses the locale and with it the system's ANSI code
# page: zh_CN.UTF-8 (the default) gives 936, en_US.UTF-8 gives 1252.
# TUVALEN_WINEDEBUG chooses what Wine reports of itself (WINEDEBUG): nothing
# by default.
#
# WINEARCH chooses the prefix and the loader: win32 (the default) for 32-bit
# programs, win64 for 64-bit ones. The loader is called directly: Debian's
# `wine` command starts the 32-bit loader whenever that is installed, even for
# a 64-bit prefix.
set -u
prefix=${1:-}
if [ -z "$prefix" ] || [ "$prefix" = / ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM [ARGS...] | wine-run.sh PREFIX --prepare | --ready" >&2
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
export WINEPREFIX=$prefix WINEARCH=$arch WINELOADER=$loader WINEDEBUG=${TUVALEN_WINEDEBUG:--all}
# Every Wine process runs without address randomisation (inherited by the
# processes Wine starts itself). Linux puts a process's heap anywhere up to
# 1 GiB past the loader, and now and then just below the addresses Wine
# takes for itself at start-up (the shared user data at 0x7ffe0000): that
# process does not start ("failed to map the shared user data"), and when it
# is explorer.exe, no window of the program can be made. Debian's Wine has no
# preloader to take them first. Without randomisation the heap always starts
# right after the loader, far below them.
wine=(setarch "$(uname -m)" -R "$loader")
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
  if "${wine[@]}" wineboot -i >"$log" 2>&1 && wineserver -w && grep -q "^#arch=$arch" "$prefix/system.reg" 2>/dev/null; then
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

# Whether Wine would bring the prefix up to date before the next program
# starts: it notes the time of the wine.inf it last did so with.
stale_prefix() {
  local inf=/usr/share/wine/wine.inf stamp
  stamp=$(tr -d '\r\n' 2>/dev/null <"$prefix/.update-timestamp")
  [ -f "$inf" ] && [ "$stamp" != disable ] && [ "$stamp" != "$(stat -c %Y "$inf")" ]
}

# Brings the prefix up to date after an upgrade of Wine, and ends its
# wineserver, which writes the registry out, so that a copy has it all.
update_prefix() {
  "${wine[@]}" wineboot -u </dev/null >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  link_wine_fonts
}

if [ ! -f "$prefix/.tuvalen-ready" ] || { [ "${1:-}" = --ready ] && stale_prefix; }; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.tuvalen-ready" ] || create_prefix || exit 1
    if [ "${1:-}" = --ready ] && stale_prefix; then update_prefix; fi
  ) 9>"$prefix.lock" || exit 1
fi

# --ready: the prefix exists and is up to date, to be copied (wine-test.sh).
[ "${1:-}" = "--ready" ] && exit 0

if [ "${1:-}" = "--prepare" ]; then
  link_wine_fonts  # also in a prefix made before they were
  # Keeps one wineserver for the prefix so later programs start quickly. Its
  # helper processes are started here with no terminal or pipe to inherit, or
  # they would hold a test runner's output pipe open.
  wineserver -p </dev/null >/dev/null 2>&1
  "${wine[@]}" cmd.exe /c exit </dev/null >/dev/null 2>&1
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$prefix" "$@"
fi
exec "${wine[@]}" "$@"
