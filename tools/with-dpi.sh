#!/usr/bin/env bash
# with-dpi.sh DPI PREFIX PROGRAM [ARGS...]
# Runs a Windows program of a tree under Wine at DPI (LogPixels under
# HKCU\Control Panel\Desktop, which Wine reads when a program starts and
# uses for every monitor), on a screen of its own of 2400 x 1800 (room for
# the main window at 300 %), and returns the program's exit code. The
# program sees TUVALEN_TEST_DPI=DPI.
#
# It runs in PREFIX-dpi, a copy of the tree's prefix PREFIX made on first use
# (made anew by wine-run.sh where PREFIX is not ready): the tree's prefix,
# which the other tests share on their own screen, stays at 96 DPI and keeps
# its wineserver. The copy's wineserver lives only as long as this run, as
# Wine's desktop belongs to the screen it started on. WINEARCH as for
# wine-run.sh.
set -u
if [ $# -lt 3 ]; then
  echo "usage: with-dpi.sh DPI PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
dpi=$1 prefix=$2
shift 2
copy=$prefix-dpi

if [ "${TUVALEN_DPI_SCREEN:-}" != "$dpi" ]; then
  if [ ! -f "$copy/.tuvalen-ready" ] && [ -f "$prefix/.tuvalen-ready" ]; then
    (
      flock 9
      if [ ! -f "$copy/.tuvalen-ready" ]; then
        rm -rf "$copy" "$copy.part"
        cp -a "$prefix" "$copy.part" && mv "$copy.part" "$copy"
      fi
    ) 9>"$copy.lock"
  fi
  export TUVALEN_DPI_SCREEN=$dpi
  exec xvfb-run -a -s "-screen 0 2400x1800x24" "$0" "$dpi" "$prefix" "$@"
fi

export TUVALEN_TEST_DPI=$dpi
stop() { WINEPREFIX=$copy wineserver -k 2>/dev/null; }
trap stop EXIT
settings=$(mktemp --suffix=.reg)
trap 'stop; rm -f "$settings"' EXIT
printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf %08x "$dpi")" \
  '' '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' \
  '' '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="2400x1800"' >"$settings"
if ! "$here/wine-run.sh" "$copy" regedit /S "Z:$settings" >/dev/null 2>&1; then
  echo "with-dpi.sh: could not set LogPixels to $dpi in $copy" >&2
  exit 1
fi
"$here/wine-run.sh" "$copy" "$@"
