#!/usr/bin/env bash
# wine-test.sh [--screen WxH] [--settings FILE.reg] PREFIX PROGRAM [ARGS...]
# Runs one test program under Wine with nothing shared with the test programs
# that run beside it, and returns its exit code:
#  - a Wine prefix of its own, copied from the tree's prefix PREFIX (made
#    first when it is not ready), with its own wineserver: the window tests'
#    foreground window, focus, mouse and keyboard state live in the
#    wineserver, the settings a test changes in its registry;
#  - a screen of its own (Xvfb, 1280x1024 unless --screen says otherwise):
#    Wine's desktop belongs to the screen it started on, and a test reads its
#    own windows' pixels;
#  - a run folder of its own holding PROGRAM (linked, not copied): the
#    downloads land beside the program, and every CTest entry of one test
#    program would otherwise share them.
# --settings imports a registry file into the copy before PROGRAM starts. A
# GoogleTest program that ends before its tests do fails, whatever its exit
# code.
# The copy, the screen and the run folder go when the program ends.
#
# The copy links the template's modules (.dll, .exe, .nls and the like,
# about 700 MB) rather than copying them, and copies everything Wine writes
# while it runs (the registry, .ini files): a copy takes about 0.1 s. Wine
# rewrites its modules in a prefix only when it updates one after an upgrade
# of Wine; the template is brought up to date before it is copied (wine-run.sh
# --ready), so no copy ever does.
# Wine's own errors come out with the program's (TUVALEN_WINEDEBUG=err+all,
# fixme-all unless it is set): CTest shows them when a program fails.
# WINEARCH and TUVALEN_WINE_LANG as for wine-run.sh.
set -u
export TUVALEN_WINEDEBUG=${TUVALEN_WINEDEBUG:-err+all,fixme-all}
here=$(cd "$(dirname "$0")" && pwd)
screen=1280x1024
settings=''
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: wine-test.sh [--screen WxH] [--settings FILE.reg] PREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
template=$1 program=$2
shift 2

"$here/wine-run.sh" "$template" --ready || exit 1

runs=$(dirname "$template")/test-runs
mkdir -p "$runs"
work=$(mktemp -d "$runs/$(basename "$program" .exe).XXXXXX") || exit 1
prefix=$work/prefix
screen_pid=''
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  WINEPREFIX=$prefix wineserver -w 2>/dev/null
  [ -n "$screen_pid" ] && kill "$screen_pid" 2>/dev/null && wait "$screen_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The modules are linked; every other file is copied in place of its link.
modules='.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|nls\|com\|ds\|msstyles\|icm\|ttf\|ttc\|fon\)'
cp -a --link "$template" "$prefix" &&
  (cd "$template" && find . -type f ! -iregex "$modules" -print0 |
    xargs -0 -r cp -p --parents --remove-destination -t "$prefix") || exit 1

# Xvfb picks a free display number itself and names it on the descriptor.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>"$work/screen.log" &
screen_pid=$!
if ! read -r -t 30 display <"$work/display"; then
  echo "wine-test.sh: no screen for the test program:" >&2
  cat "$work/screen.log" >&2
  exit 1
fi
export DISPLAY=:$display

if [ -f "$program" ]; then
  mkdir "$work/run"
  ln "$program" "$work/run/" 2>/dev/null || cp -p "$program" "$work/run/" || exit 1
  program=$work/run/$(basename "$program")
fi
if [ -n "$settings" ] && ! "$here/wine-run.sh" "$prefix" regedit /S "Z:${settings//\//\\}" >/dev/null 2>&1; then
  echo "wine-test.sh: could not import $settings into the test program's prefix" >&2
  exit 1
fi
# GoogleTest makes this file when it starts and removes it when it ends of
# its own accord: a program ended from outside (a Wine process ended by its
# wineserver returns 0) is not taken for one that passed.
export TEST_PREMATURE_EXIT_FILE="Z:${work//\//\\}\\running"
"$here/wine-run.sh" "$prefix" "$program" "$@"
status=$?
if [ -e "$work/running" ]; then
  echo "wine-test.sh: $(basename "$program") ended before its tests did (exit code $status)" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
