#!/usr/bin/env bash
# Throughput of the file downloader against the local site, side by side with
# a minimal program of the same shape (a new reader thread per 16 KiB chunk,
# the same wait) and with curl; and the downloader's peak memory for a small
# and a large file. One run each. Needs a Windows tree (tools/configure-trees.sh).
#   bench/filedl.sh [BUILD_DIR [BYTES]]    (default build/win32 and 209715200, 200 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
bytes=${2:-209715200}
small=$((bytes / 10))
root=$PWD
cmake --build "$build" --target bench_filedl_downloader bench_filedl_minimal >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$root/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
work=$(mktemp -d /tmp/tuvalen-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export root build prefix work bytes small

./tools/with-site.sh bash -c '
  set -euo pipefail
  base=http://$TUVALEN_TEST_SITE_HTTP
  winpath() { echo "Z:${1//\//\\}"; }
  run() { "$root/tools/wine-run.sh" "$prefix" "$root/$build/bench/filedl/$1.exe" "$2" "$(winpath "$3")" | tr -d "\r"; }
  mbps() { awk -v b="$1" -v ms="$2" "BEGIN { printf \"%.1f\", b / 1e6 / (ms / 1000) }"; }

  read -r _ curl_s < <(curl -s -o "$work/curl.bin" -w "%{size_download} %{time_total}\n" "$base/big?bytes=$bytes")
  curl_ms=$(awk -v s="$curl_s" "BEGIN { printf \"%d\", s * 1000 }")
  read -r min_bytes min_ms min_peak < <(run bench_filedl_minimal "$base/big?bytes=$bytes" "$work/minimal.bin")
  read -r dl_bytes dl_ms dl_peak < <(run bench_filedl_downloader "$base/big?bytes=$bytes" "$work/downloader.bin")
  read -r _ _ small_peak < <(run bench_filedl_downloader "$base/big?bytes=$small" "$work/small.bin")

  cmp -s "$work/curl.bin" "$work/minimal.bin" || echo "WARNING: minimal program body differs from curl"
  cmp -s "$work/curl.bin" "$work/downloader.bin" || echo "WARNING: downloader body differs from curl"
  [ "$dl_bytes" = "$bytes" ] || echo "WARNING: downloader reported $dl_bytes bytes"

  curl_r=$(mbps "$bytes" "$curl_ms"); min_r=$(mbps "$min_bytes" "$min_ms"); dl_r=$(mbps "$dl_bytes" "$dl_ms")
  printf "%-34s %10s %10s\n" "body of $bytes bytes" "MB/s" "ms"
  printf "%-34s %10s %10s\n" "curl" "$curl_r" "$curl_ms"
  printf "%-34s %10s %10s\n" "minimal thread-per-chunk (Wine)" "$min_r" "$min_ms"
  printf "%-34s %10s %10s\n" "FileDownloader (Wine)" "$dl_r" "$dl_ms"
  awk -v d="$dl_r" -v m="$min_r" -v c="$curl_r" "BEGIN { printf \"FileDownloader / minimal: %.2fx   FileDownloader / curl: %.3fx\n\", d / m, d / c }"
  echo "peak working set: FileDownloader $((dl_peak / 1048576)) MiB for $bytes bytes," \
       "$((small_peak / 1048576)) MiB for $small bytes; minimal $((min_peak / 1048576)) MiB"
'
