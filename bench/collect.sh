#!/usr/bin/env bash
# Collects 288 catalogue pages of 40 packs (about 30 KiB each) from the local
# site through the real collect button, and fetches the same pages with
# WebFetch alone, in one Wine process; prints both times, their ratio and the
# time to add 1,000 rows to the list. Wine start-up is not measured.
#   bench/collect.sh [BUILD_DIR]    (default build/win32)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
pages=${PAGES:-288}
cmake --build "$build" --target bench_collect >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$PWD/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare

work=$(mktemp -d /tmp/tuvalen-bench.XXXXXX)
python3 tools/site/site.py --port 0 --http-port 0 --ready-file "$work/ready.json" --cert-dir "$work" \
  --pages "$pages" --packs 40 --page-bytes 30000 >"$work/site.out" 2>&1 &
site_pid=$!
cleanup() { kill "$site_pid" 2>/dev/null; wait "$site_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 1 100); do [ -f "$work/ready.json" ] && break; sleep 0.1; done
port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["https_port"])' "$work/ready.json")

out=$(TUVALEN_TEST_SITE_HTTPS=127.0.0.1:$port ./tools/wine-run.sh "$prefix" "$build/bench/collect/bench_collect.exe" "$pages" | tr -d '\r')
fetch=$(awk '/^fetch/ {print $2}' <<<"$out")
collect=$(awk '/^collect/ {print $2}' <<<"$out")
rows=$(awk '/^collect/ {print $3}' <<<"$out")
per1000=$(awk '/^rows_per_1000/ {print $2}' <<<"$out")
first1000=$(awk '/^rows_first_1000/ {print $2}' <<<"$out")
echo "$pages catalogue pages of 40 packs (about 30 KiB each):"
printf '  WebFetch alone           %8.3f s\n' "$fetch"
printf '  collection (real window) %8.3f s  (%s rows)\n' "$collect" "$rows"
printf '  collection / fetch       %8.2fx  (goal: within 1.10x)\n' "$(awk -v a="$collect" -v b="$fetch" 'BEGIN {print a / b}')"
printf '  1,000 rows added         %8.3f s  (to an empty list: %.3f s)\n' "$per1000" "$first1000"
