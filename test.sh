#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test.
# Exit status 0 only when all tests pass.
#
# The native, fuzz and 64-bit Windows trees run on any x86-64 machine; the
# 32-bit Windows tree runs where the machine executes 32-bit x86 programs
# (tools/runs-32bit.sh). Elsewhere it is still built, and its tests are
# reported as skipped. TUVALEN_NO_32BIT=1 makes a machine that can behave as
# one that cannot.
set -uo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh || exit 1
./tools/configure-trees.sh || exit 1

passed=0
failed=0
skipped=0
prefixes=()
trap 'for p in "${prefixes[@]}"; do WINEPREFIX=$p wineserver -k 2>/dev/null; done' EXIT

test_count() {  # test_count DIR: how many tests CTest knows in the tree
  ctest --test-dir "$1" -N | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p'
}

run_tree() {  # run_tree DIR JOBS [wrapper...]
  local dir=$1 jobs=$2
  shift 2
  echo "== tests in $dir"
  "$@" ctest --test-dir "$dir" --output-on-failure -j"$jobs" | tee "$dir/ctest.log"
  local p f
  p=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -1)
  if [ -z "$p" ]; then
    failed=$((failed + 1))
    return
  fi
  f=$(sed -E 's/.*passed, ([0-9]+) tests failed out of ([0-9]+)/\1/' <<<"$p")
  local total
  total=$(sed -E 's/.*out of ([0-9]+)/\1/' <<<"$p")
  passed=$((passed + total - f))
  failed=$((failed + f))
}

# A Windows tree runs under Wine in a prefix of its own architecture. One
# test at a time: the window tests read pixels and move the mouse on one
# shared screen, where windows of other test programs would stand in the way.
run_windows_tree() {  # run_windows_tree DIR
  local dir=$1 arch prefix
  arch=$(cat "$dir/wine-arch")
  prefix=$PWD/$dir/wineprefix
  if ! WINEARCH=$arch ./tools/wine-run.sh "$prefix" --prepare; then
    local count
    count=$(test_count "$dir")
    echo "== $dir: its $arch Wine prefix could not be made; its $count tests count as failed"
    failed=$((failed + count))
    return
  fi
  prefixes+=("$prefix")
  if [ -n "${DISPLAY:-}" ]; then
    run_tree "$dir" 1
  else
    run_tree "$dir" 1 xvfb-run -a -s "-screen 0 1280x1024x24"
  fi
}

run_tree build/native 2
run_tree build/fuzz 2
run_windows_tree build/win64
if reason=$(./tools/runs-32bit.sh); then
  run_windows_tree build/win32
else
  count=$(test_count build/win32)
  echo "== build/win32 not run: $reason; its $count tests are skipped, and the 64-bit build (build/win64) ran them instead."
  skipped=$((skipped + count))
fi

echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
