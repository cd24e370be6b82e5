#!/usr/bin/env bash
# Builds Tuvalen and runs it under Wine against the bundled demo site.
#   ./run.sh           on $DISPLAY until you close the window; without a
#                      display, under Xvfb: saves a screenshot and stops.
#   ./run.sh --demo    (no display needed) also clicks "采集X到Y页内容" and
#                      "全部下载到目录", saving a screenshot after each.
#   --dpi N            (with either) runs it at N DPI (96 = 100 %, 144 =
#                      150 %, 192 = 200 %): the Wine prefix's LogPixels, with
#                      the screen and the screenshots scaled to match.
# The 32-bit program runs where this machine executes 32-bit x86 programs,
# the 64-bit one elsewhere (tools/runs-32bit.sh; TUVALEN_NO_32BIT=1 makes a
# machine that can behave as one that cannot). A screenshot is taken only
# once the window it shows is there; if the main window does not appear, the
# script says so and fails. Everything started here is stopped on exit.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
demo=0
dpi=96
while [ $# -gt 0 ]; do
  case $1 in
    --demo) demo=1 ;;
    --dpi)
      dpi=${2:-}
      shift
      ;;
    *)
      echo "usage: run.sh [--demo] [--dpi N]" >&2
      exit 2
      ;;
  esac
  shift
done
case $dpi in
  '' | *[!0-9]*)
    echo "run.sh: --dpi takes a number of dots per inch (96, 144, 192...)" >&2
    exit 2
    ;;
esac
# A figure at 96 DPI at the DPI of the run.
scaled() { echo $(($1 * dpi / 96)); }

./tools/install-deps.sh
if reason=$(./tools/runs-32bit.sh); then
  tree=build/win32
  toolchain=cmake/mingw-w64-i686.cmake
  echo "running the 32-bit program, $tree/Tuvalen.exe"
else
  tree=build/win64
  toolchain=cmake/mingw-w64-x86_64.cmake
  echo "$reason: running the 64-bit program, $tree/Tuvalen.exe"
fi
cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$toolchain >/dev/null
cmake --build $tree --target Tuvalen WindowShown
WINEARCH=$(cat $tree/wine-arch)
export WINEARCH

prefix=$root/$tree/run-prefix
shots=$root/build/screenshots
mkdir -p "$shots"
rm -f "$shots"/*.png  # a failed run leaves no earlier screenshot to be taken for its own
pids=()
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

python3 tools/site/site.py --port 8443 --cert-dir "$root/build/site-cert" --page-bytes 20000 &
pids+=($!)
for _ in $(seq 1 50); do
  curl -sk -o /dev/null https://127.0.0.1:8443/tubiao/index.html && break
  sleep 0.1
done

headless=0
if [ -z "${DISPLAY:-}" ] || [ "$demo" = 1 ]; then
  headless=1
  # Xvfb picks a free display itself and names it, so the screenshots can
  # only be of this screen.
  display_file=$(mktemp)
  Xvfb -displayfd 9 -screen 0 "$(scaled 1024)x$(scaled 720)x24" -nolisten tcp 9>"$display_file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "run.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
fi

./tools/wine-run.sh "$prefix" --prepare
# Wine reads the DPI when a program starts, the same for every monitor.
./tools/wine-run.sh "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1
if [ "$headless" = 0 ]; then
  ./tools/wine-run.sh "$prefix" $tree/Tuvalen.exe
  exit 0
fi

# shown CLASS: whether a window of that class is shown on the virtual desktop
# within 30 s.
shown() {
  ./tools/wine-run.sh "$prefix" "$root/$tree/tools/window-shown/WindowShown.exe" "$1" 30 Tuvalen
}

# A Wine virtual desktop, so the window gets its frame in the screenshots.
desktop="$(scaled 800)x$(scaled 600)"
./tools/wine-run.sh "$prefix" explorer /desktop=Tuvalen,"$desktop" "$root/$tree/Tuvalen.exe" &
pids+=($!)
if ! shown TuvalenMainWindow; then
  echo "run.sh: the main window of $tree/Tuvalen.exe did not appear within 30 s; no screenshot taken" >&2
  exit 1
fi
sleep 2  # lets it paint
import -window root -crop "$desktop+0+0" "$shots/main.png"
echo "screenshot of the main window: $shots/main.png"

if [ "$demo" = 1 ]; then
  # The window's frame is at (50, 50) at 96 DPI; the buttons sit in the
  # group box.
  click() { xdotool mousemove "$(scaled "$1")" "$(scaled "$2")" click 1; }
  click 697 392   # 关于
  if ! shown TuvalenAboutWindow; then
    echo "run.sh: the about window did not appear within 30 s; no screenshot taken" >&2
    exit 1
  fi
  sleep 1
  import -window root -crop "$desktop+0+0" "$shots/about.png"
  echo "screenshot of the about window: $shots/about.png"
  xdotool key alt+F4
  sleep 1
  click 697 224   # 采集X到Y页内容
  sleep 25
  import -window root -crop "$desktop+0+0" "$shots/collected.png"
  echo "screenshot after collecting: $shots/collected.png"
  click 697 312   # 全部下载到目录
  sleep 15
  import -window root -crop "$desktop+0+0" "$shots/downloading.png"
  echo "screenshot of the queue: $shots/downloading.png"
  ls "$root/$tree/图标下载目录" 2>/dev/null | head -5 || true
fi
