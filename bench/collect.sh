#!/usr/bin/env bash
# Collects 288 catalogue pages of 40 packs (about 30 KiB each) from the local
# site through the real collect button, and fetches the same pages with
# WebFetch alone, in one Wine process, in ROUNDS rounds (default 3) that take
# turns; prints both times and their ratio for each round and the medians,
# and the time to add 1,000 rows to the list. Wine start-up is not measured.
#   bench/collect.sh [BUILD_DIR]    (default: the Windows tree this machine runs, tools/windows-tree.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
pages=${PAGES:-288}
rounds=${ROUNDS:-3}
cmake --build "$build" --target bench_collect >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$PWD/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
# The wineserver --prepare keeps running goes when the benchmark ends.
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

out=$(./tools/with-site.sh --pages "$pages" --page-bytes 30000 -- \
  ./tools/wine-run.sh "$prefix" "$build/bench/collect/bench_collect.exe" "$pages" "$rounds" | tr -d '\r')
echo "$pages catalogue pages of 40 packs (about 30 KiB each), $rounds rounds taking turns:"
awk '
  /^fetch/   { fetch[++f] = $2 }
  /^collect/ { collect[++k] = $2; rows[k] = $3 }
  /^rows_per_1000/   { per1000 = $2 }
  /^rows_first_1000/ { first1000 = $2 }
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; ++i) b[i] = a[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return n % 2 ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
  }
  END {
    if (k == 0 || f != k) { print "  the benchmark printed no complete round"; exit 1 }
    for (i = 1; i <= k; ++i) {
      ratio[i] = collect[i] / fetch[i]
      printf "  round %d: WebFetch alone %7.3f s, collection (real window) %7.3f s (%d rows), %.2fx\n", i, fetch[i], collect[i], rows[i], ratio[i]
    }
    printf "  WebFetch alone           %8.3f s  (median)\n", median(fetch, k)
    printf "  collection (real window) %8.3f s  (median)\n", median(collect, k)
    printf "  collection / fetch       %8.2fx  (median of the rounds; goal: within 1.10x)\n", median(ratio, k)
    printf "  1,000 rows added         %8.3f s  (to an empty list: %.3f s)\n", per1000, first1000
  }' <<<"$out"
