#!/usr/bin/env bash
# Throughput of the file downloader against the local site, side by side with
# the plainest WinINet loop (one thread, InternetReadFile of 16 KiB: the
# reference; of 64 KiB for information), with a minimal program that starts
# a new reader thread for each 16 KiB chunk (the same wait), and with
# curl; and the downloader's peak memory for a small and a large file.
# RUNS rounds (1 by default), each reader once per round, taking turns; with
# more than one the figures are medians, the runs' range beside them.
# Needs a Windows tree (tools/configure-trees.sh).
#   [RUNS=5] bench/filedl.sh [BUILD_DIR [BYTES]]    (default: the Windows tree this machine runs, tools/windows-tree.sh, and 209715200, 200 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(./tools/windows-tree.sh)}
bytes=${2:-209715200}
runs=${RUNS:-1}
small=$((bytes / 10))
root=$PWD
cmake --build "$build" --target bench_filedl_downloader bench_filedl_minimal bench_filedl_readers >/dev/null
WINEARCH=$(cat "$build/wine-arch")
prefix=$root/$build/wineprefix
export WINEARCH
./tools/wine-run.sh "$prefix" --prepare
work=$(mktemp -d /tmp/tuvalen-bench.XXXXXX)
trap 'rm -rf "$work"; WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
export root build prefix work bytes small runs

./tools/with-site.sh bash -c '
  set -euo pipefail
  base=http://$TUVALEN_TEST_SITE_HTTP
  url=$base/big?bytes=$bytes
  winpath() { echo "Z:${1//\//\\}"; }
  run() { "$root/tools/wine-run.sh" "$prefix" "$root/$build/bench/filedl/$1.exe" "${@:2}" | tr -d "\r"; }
  mbps() { awk -v b="$1" -v ms="$2" "BEGIN { printf \"%.1f\", b / 1e6 / (ms / 1000) }"; }
  # One figure per line in: the median, then the range when there are more.
  summary() { sort -g | awk "{ v[NR] = \$1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                                   if (NR > 1) printf \"%.${1}f (%.${1}f to %.${1}f)\", m, v[1], v[NR];
                                                   else printf \"%.${1}f\", m }"; }
  median() { sort -g | awk "{ v[NR] = \$1 } END { printf \"%.${1}f\", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  check() { cmp -s "$work/curl.bin" "$work/$1.bin" || echo "WARNING: $1 body differs from curl" >&2; rm -f "$work/$1.bin"; }

  for round in $(seq 1 "$runs"); do
    read -r _ curl_s < <(curl -s -o "$work/curl.bin" -w "%{size_download} %{time_total}\n" "$url")
    curl_r=$(mbps "$bytes" "$(awk -v s="$curl_s" "BEGIN { printf \"%d\", s * 1000 }")")
    read -r p16_bytes p16_ms _ < <(run bench_filedl_readers plain16 "$url" "$(winpath "$work/plain16.bin")")
    check plain16
    read -r p64_bytes p64_ms _ < <(run bench_filedl_readers plain64 "$url" "$(winpath "$work/plain64.bin")")
    check plain64
    read -r min_bytes min_ms min_peak < <(run bench_filedl_minimal "$url" "$(winpath "$work/minimal.bin")")
    check minimal
    read -r dl_bytes dl_ms dl_peak < <(run bench_filedl_downloader "$url" "$(winpath "$work/downloader.bin")")
    check downloader
    [ "$dl_bytes" = "$bytes" ] || echo "WARNING: downloader reported $dl_bytes bytes" >&2
    p16_r=$(mbps "$p16_bytes" "$p16_ms"); p64_r=$(mbps "$p64_bytes" "$p64_ms")
    min_r=$(mbps "$min_bytes" "$min_ms"); dl_r=$(mbps "$dl_bytes" "$dl_ms")
    echo "$curl_r $p16_r $p64_r $min_r $dl_r $dl_peak $min_peak" >>"$work/rounds"
    if [ "$runs" -gt 1 ]; then echo "round $round: curl $curl_r, plain 16 KiB $p16_r, plain 64 KiB $p64_r, thread-per-chunk $min_r, FileDownloader $dl_r MB/s"; fi
  done
  read -r _ _ small_peak < <(run bench_filedl_downloader "$base/big?bytes=$small" "$(winpath "$work/small.bin")")

  column() { awk -v c="$1" "{ print \$c }" "$work/rounds"; }
  ratio() { awk -v a="$1" -v b="$2" "{ print \$a / \$b }" "$work/rounds"; }
  printf "%-38s %s\n" "body of $bytes bytes, $runs run(s)" "MB/s"
  printf "%-38s %s\n" "curl" "$(column 1 | summary 1)"
  printf "%-38s %s\n" "plain 16 KiB loop (Wine, reference)" "$(column 2 | summary 1)"
  printf "%-38s %s\n" "plain 64 KiB loop (Wine)" "$(column 3 | summary 1)"
  printf "%-38s %s\n" "a thread per chunk (Wine)" "$(column 4 | summary 1)"
  printf "%-38s %s\n" "FileDownloader (Wine)" "$(column 5 | summary 1)"
  if [ "$runs" -gt 1 ]; then
    echo "ratios of the rounds: FileDownloader / plain 16 KiB $(ratio 5 2 | summary 2)x, / curl $(ratio 5 1 | summary 3)x"
  fi
  echo "FileDownloader / plain 16 KiB loop: $(ratio 5 2 | median 2)x"
  echo "FileDownloader / curl: $(ratio 5 1 | median 3)x"
  echo "peak working set: FileDownloader $(($(column 6 | sort -g | tail -1) / 1048576)) MiB for $bytes bytes," \
       "$((small_peak / 1048576)) MiB for $small bytes; thread per chunk $(($(column 7 | sort -g | tail -1) / 1048576)) MiB"
'
