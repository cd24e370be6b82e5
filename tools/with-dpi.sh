#!/usr/bin/env bash
# with-dpi.sh DPI PREFIX PROGRAM [ARGS...]
# Runs a Windows program of a tree under Wine at DPI (LogPixels under
# HKCU\Control Panel\Desktop, which Wine reads when a program starts and
# uses for every monitor), on a screen of its own of 2400 x 1800 (room for
# the main window at 300 %), and returns the program's exit code. The
# program sees TUVALEN_TEST_DPI=DPI.
#
# It runs through wine-test.sh, in a copy of the tree's prefix PREFIX of its
# own: the tree's prefix stays at 96 DPI. WINEARCH as for wine-run.sh.
set -u
if [ $# -lt 3 ]; then
  echo "usage: with-dpi.sh DPI PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
dpi=$1
shift

export TUVALEN_TEST_DPI=$dpi
settings=$(mktemp --suffix=.reg)
trap 'rm -f "$settings"' EXIT
printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf %08x "$dpi")" \
  '' '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' \
  '' '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="2400x1800"' >"$settings"
"$here/wine-test.sh" --screen 2400x1800 --settings "$settings" "$@"
