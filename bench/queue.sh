#!/usr/bin/env bash
# The download-all queue over N small packs (default 50, 64 KiB each) from the
# local site, in a real window under Wine, beside the same transfers (detail
# page, then archive) done back to back with curl; the queue's fixed waits
# (the 100 ms gap and the 300 ms status poll) are shown apart. Then the CPU
# time the program uses while the queue waits 10 s on a stalled pack.
# Needs a Windows tree (tools/configure-trees.sh).
#   bench/queue.sh [BUILD_DIR [N]]    (default: the Windows tree this machine runs, tools/windows-tree.sh, and 50)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
count=${2:-50}
root=$PWD
cmake --build "$build" --target bench_queue >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$root/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
exe=$root/$build/bench/queue/bench_queue.exe
downloads="$root/$build/bench/queue/图标下载目录"
rm -rf "$downloads"
TMPDIR_STALL=$(mktemp -d /tmp/tuvalen-queue.XXXXXX)
trap 'rm -rf "$downloads" "$TMPDIR_STALL"; WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
export root prefix exe count TMPDIR_STALL

./tools/with-site.sh bash -c '
  set -euo pipefail
  pages=https://$TUVALEN_TEST_SITE_HTTPS
  archives=http://$TUVALEN_TEST_SITE_HTTP
  control() { curl -s -o /dev/null --data-binary "$2" "$archives/_control/$1"; }
  control fixture "{}"

  # curl: each pack as the queue fetches it, one process per request.
  sum=0
  start=$(date +%s%N)
  for i in $(seq 5001 $((5000 + count))); do
    t1=$(curl -sk -o /dev/null -w "%{time_total}" "$pages/tubiao/$i.htm")
    t2=$(curl -s -o /dev/null -w "%{time_total}" "$archives/down/$i/telecom.rar")
    sum=$(awk -v s="$sum" -v a="$t1" -v b="$t2" "BEGIN { print s + a + b }")
  done
  curl_wall=$(( ($(date +%s%N) - start) / 1000000 ))
  curl_sum=$(awk -v s="$sum" "BEGIN { printf \"%d\", s * 1000 }")

  read -r _ total _ done _ idle _ gaps _ poll < <("$root/tools/wine-run.sh" "$prefix" "$exe" queue "$count" | tr -d "\r")
  [ "$done" = "$count" ] || echo "WARNING: only $done of $count packs completed"
  work=$((total - idle))

  printf "%-44s %8s\n" "$count packs of 65536 bytes" "ms"
  printf "%-44s %8d\n" "curl, sum of transfer times" "$curl_sum"
  printf "%-44s %8d\n" "curl, wall time with process starts" "$curl_wall"
  printf "%-44s %8d\n" "queue (Wine), total" "$total"
  printf "%-44s %8d\n" "  of which fixed gaps (100 ms per pack)" "$gaps"
  printf "%-44s %8d\n" "  of which status-poll latency (300 ms poll)" "$poll"
  printf "%-44s %8d\n" "  transfers (total less gaps and poll)" "$work"
  awk -v w="$work" -v c="$curl_sum" "BEGIN { printf \"queue transfers / curl transfers: %.2fx\n\", w / c }"

  # A pack whose archive sends 16 KiB and then nothing for 16 s (its rest,
  # asked for once that transfer is cut short, is refused).
  control fixture "{\"archives\": {\"5001/telecom\": {\"bytes\": 65536, \"mode\": \"stall\", \"after\": 16384, \"stall\": 16, \"ranged\": \"error\"}}}"
  ticks=$(getconf CLK_TCK)
  "$root/tools/wine-run.sh" "$prefix" "$exe" stall >"$TMPDIR_STALL/stall.out" 2>/dev/null &
  runner=$!
  pid=""
  for _ in $(seq 1 50); do
    pid=$(pgrep -f "bench_queue.exe stall" | while read -r p; do
            [ "$(cat /proc/$p/comm 2>/dev/null)" = bench_queue.exe ] && echo "$p"; done | head -1) || true
    [ -n "$pid" ] && break
    sleep 0.1
  done
  sleep 3
  cpu() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
  before=$(cpu)
  sleep 10
  after=$(cpu)
  wait "$runner"
  inside=$(tr -d "\r" <"$TMPDIR_STALL/stall.out" | awk "/cpu_ms_in_10s/ { print \$2 }")
  awk -v t="$((after - before))" -v hz="$ticks" -v inside="$inside" "BEGIN {
    ms = t * 1000 / hz
    printf \"queue waiting 10 s on a stalled pack: %d ms CPU (/proc of the wine process), %.2f%% of one core\n\", ms, ms / 100
    printf \"  GetProcessTimes inside the program over the same kind of window: %s ms\n\", inside }"
'
