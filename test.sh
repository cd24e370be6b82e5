#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test.
# Exit status 0 only when all tests pass.
set -uo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh || exit 1
./tools/configure-trees.sh || exit 1

prefix=$PWD/build/win32/wineprefix
./tools/wine-run.sh "$prefix" --prepare
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT

passed=0
failed=0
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

run_tree build/native 2
run_tree build/fuzz 2
# One at a time: the window tests read pixels and move the mouse on one
# shared screen, where windows of other test programs would stand in the way.
if [ -n "${DISPLAY:-}" ]; then
  run_tree build/win32 1
else
  run_tree build/win32 1 xvfb-run -a -s "-screen 0 1280x1024x24"
fi

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
