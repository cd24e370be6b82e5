#!/usr/bin/env bash
# Fetches the site's 288 catalogue pages (about 30 KiB each, over HTTPS on
# loopback) three ways and prints the times side by side:
#   webfetch  WebFetch(url) in one Wine process;
#   minimal   the same WinINet calls with nothing around them, one Wine process;
#   curl      one `curl -sk` process per page.
# Wine start-up is not measured: a wineserver is kept running, and the two
# Wine programs time their own loop. Each way runs ROUNDS times (default 3);
# the median is compared.
#   bench/webfetch.sh [BUILD_DIR]    (default: the Windows tree this machine runs, tools/windows-tree.sh; built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
rounds=${ROUNDS:-3}
pages=288
# The whole benchmark runs inside the test site's lifetime.
if [ -z "${TUVALEN_BENCH_SITE_UP:-}" ]; then
  TUVALEN_BENCH_SITE_UP=1 exec ./tools/with-site.sh --pages $pages --page-bytes 30000 -- bench/webfetch.sh "$@"
fi
host=$TUVALEN_TEST_SITE_HTTPS

cmake --build "$build" --target bench_webfetch bench_wininet_minimal >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$PWD/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
# The wineserver --prepare keeps running goes when the benchmark ends.
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

wine_loop() {  # wine_loop PROGRAM -> "SECONDS BYTES"
  ./tools/wine-run.sh "$prefix" "$build/bench/webfetch/$1.exe" "$host" $pages | tr -d '\r'
}
curl_loop() {
  local start end bytes=0 n
  start=$(date +%s.%N)
  for page in $(seq 1 $pages); do
    if [ "$page" = 1 ]; then path=/tubiao/index.html; else path=/tubiao/index_$page.html; fi
    n=$(curl -sk -o /dev/null -w '%{size_download}' "https://$host$path")
    bytes=$((bytes + n))
  done
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l | awk '{printf "%.3f", $1}') $bytes"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

declare -A times
for way in webfetch minimal curl; do times[$way]=""; done
for round in $(seq 1 "$rounds"); do
  for way in webfetch minimal curl; do
    case $way in
      webfetch) result=$(wine_loop bench_webfetch) ;;
      minimal) result=$(wine_loop bench_wininet_minimal) ;;
      curl) result=$(curl_loop) ;;
    esac
    read -r seconds bytes <<<"$result"
    printf 'round %d  %-8s %7.3f s  %d bytes\n' "$round" "$way" "$seconds" "$bytes"
    times[$way]+="$seconds"$'\n'
  done
done

w=$(printf '%s' "${times[webfetch]}" | median)
m=$(printf '%s' "${times[minimal]}" | median)
c=$(printf '%s' "${times[curl]}" | median)
echo
echo "$pages pages of about 30 KiB, median of $rounds rounds:"
printf '  WebFetch (one Wine process)         %7.3f s\n' "$w"
printf '  minimal WinINet (one Wine process)  %7.3f s\n' "$m"
printf '  curl -sk (one process per page)     %7.3f s\n' "$c"
printf '  WebFetch / minimal  %.2fx   (goal: within 1.10x)\n' "$(echo "$w / $m" | bc -l)"
printf '  WebFetch / curl     %.2fx   (goal: below 1.00x)\n' "$(echo "$w / $c" | bc -l)"
