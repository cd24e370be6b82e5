#!/usr/bin/env bash
# The pattern search of one catalogue page of 40 packs (about 30 KiB) from
# the local site, searched and read as a collection run does, ROUNDS times
# (default 50) in one Wine process; prints the time per page beside the
# collection's own figure (docs/design.md: about 1.8 ms a page).
#   bench/regex.sh [BUILD_DIR]    (default: the Windows tree this machine runs, tools/windows-tree.sh; built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
rounds=${ROUNDS:-50}
cmake --build "$build" --target bench_regex >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$PWD/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
# The wineserver --prepare keeps running goes when the benchmark ends.
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

read -r _ bytes _ packs _ ms < <(./tools/with-site.sh --page-bytes 30000 -- \
  ./tools/wine-run.sh "$prefix" "$build/bench/regex/bench_regex.exe" "$rounds" | tr -d '\r')
echo "catalogue page of $bytes bytes, $packs packs, $rounds rounds ($build):"
printf '  search and read  %7.3f ms a page   (the collection: about 1.8 ms a page)\n' "$ms"
