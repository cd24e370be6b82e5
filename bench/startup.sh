#!/usr/bin/env bash
# Times Tuvalen.exe from the start of its process to its main window painted,
# beside a minimal Win32 program that only shows a window of the same size,
# under Wine, and prints the medians side by side. The two start in turn,
# ROUNDS times each (default 9) after one start each that is not counted, in
# one Wine prefix with its wineserver kept running; the timer itself is a
# Wine program (bench/startup/StartupTimer.cpp), so Wine's own start of a
# process is in both figures.
#   bench/startup.sh [BUILD_DIR]    (default: the Windows tree this machine runs, tools/windows-tree.sh; built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
rounds=${ROUNDS:-9}

cmake --build "$build" --target Tuvalen bench_startup_timer bench_startup_minimal >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$PWD/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
# The wineserver --prepare keeps running goes when the benchmark ends.
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

# Wine sees the root of the file system as drive Z:.
minimal="Z:$PWD/$build/bench/startup/bench_startup_minimal.exe"
tuvalen="Z:$PWD/$build/Tuvalen.exe"
results=$(./tools/wine-run.sh "$prefix" "$build/bench/startup/bench_startup_timer.exe" "$rounds" \
  TuvalenBenchMinimal "$minimal" TuvalenMainWindow "$tuvalen" | tr -d '\r')

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
while read -r _ round m t; do
  printf 'round %d  minimal %7.1f ms  Tuvalen %7.1f ms\n' "$round" "$m" "$t"
done <<<"$results"
m=$(awk '{print $3}' <<<"$results" | median)
t=$(awk '{print $4}' <<<"$results" | median)
echo
echo "Start to the main window painted, median of $rounds rounds ($build, $WINEARCH):"
printf '  minimal Win32 window  %7.1f ms\n' "$m"
printf '  Tuvalen.exe           %7.1f ms\n' "$t"
printf '  Tuvalen / minimal     %.2fx   (goal: at most 1.20x)\n' "$(echo "$t / $m" | bc -l)"
