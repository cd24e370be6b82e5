#!/usr/bin/env bash
# Builds Tuvalen and runs it under Wine against the bundled demo site.
#   ./run.sh           on $DISPLAY until you close the window; without a
#                      display, under Xvfb: saves a screenshot and stops.
#   ./run.sh --demo    (no display needed) also clicks "采集X到Y页内容" and
#                      "全部下载到目录", saving a screenshot after each.
# Everything started here is stopped on exit.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
demo=0
[ "${1:-}" = "--demo" ] && demo=1

./tools/install-deps.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
cmake --build build/win32 --target Tuvalen

prefix=$root/build/win32/run-prefix
shots=$root/build/screenshots
mkdir -p "$shots"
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
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x720x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  sleep 1
fi

./tools/wine-run.sh "$prefix" --prepare
if [ "$headless" = 0 ]; then
  ./tools/wine-run.sh "$prefix" build/win32/Tuvalen.exe
  exit 0
fi

# A Wine virtual desktop, so the window gets its frame in the screenshots.
./tools/wine-run.sh "$prefix" explorer /desktop=Tuvalen,800x600 "$root/build/win32/Tuvalen.exe" &
pids+=($!)
sleep 6
import -window root -crop 800x600+0+0 "$shots/main.png"
echo "screenshot of the main window: $shots/main.png"

if [ "$demo" = 1 ]; then
  # The window's frame is at (50, 50); the buttons sit in the group box.
  click() { xdotool mousemove "$1" "$2" click 1; }
  click 697 392   # 关于
  sleep 3
  import -window root -crop 800x600+0+0 "$shots/about.png"
  echo "screenshot of the about window: $shots/about.png"
  xdotool key alt+F4
  sleep 1
  click 697 224   # 采集X到Y页内容
  sleep 25
  import -window root -crop 800x600+0+0 "$shots/collected.png"
  echo "screenshot after collecting: $shots/collected.png"
  click 697 312   # 全部下载到目录
  sleep 15
  import -window root -crop 800x600+0+0 "$shots/downloading.png"
  echo "screenshot of the queue: $shots/downloading.png"
  ls "$root/build/win32/图标下载目录" 2>/dev/null | head -5 || true
fi
