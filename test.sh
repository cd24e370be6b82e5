#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test.
# Exit status 0 only when all tests pass.
#
# The native, native-i386, fuzz and 64-bit Windows trees run on any x86-64
# machine (native-i386 under qemu-i386 where the machine executes no 32-bit
# code); the 32-bit Windows tree runs where the machine executes 32-bit x86
# programs (tools/runs-32bit.sh). Elsewhere only its program, its skinning
# library and its plain code are built, and its tests are reported as
# skipped. TUVALEN_NO_32BIT=1 makes a machine that can behave as one that
# cannot.
#
# Each stage prints one line, "== STAGE ... (N s)", and the whole run's time
# comes above the last line. The 64-bit Windows tree is built first; its
# tests then run while the other trees are built and tested at a lower
# priority (the Windows tests measure real time; a build or a fuzzer only
# takes longer). A Windows tree's test programs run side by side, each in a
# Wine prefix and on a screen of its own (tools/wine-test.sh); the two
# Windows trees' tests run one tree after the other.
set -uo pipefail
cd "$(dirname "$0")"
run_started=$SECONDS

passed=0
failed=0
skipped=0
failures=''  # a line per failed test, naming its failed cases
low=()  # the command prefix of work that must not slow the Windows tests

kill_tree() {  # kill_tree PID: the process and every process it started
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null
}

# Ends the jobs still running in the background (a build failed). A test
# program ended by CTest's time limit leaves its prefix copy (and perhaps its
# wineserver) behind; nothing else of a run outlives it.
cleanup() {
  local pid copy
  for pid in $(jobs -rp); do kill_tree "$pid"; done
  for copy in build/win32/test-runs/*/prefix build/win64/test-runs/*/prefix; do
    [ -d "$copy" ] && WINEPREFIX=$PWD/$copy wineserver -k 2>/dev/null
  done
  rm -rf build/win32/test-runs build/win64/test-runs
}
trap cleanup EXIT

stage() {  # stage START TEXT: the line of a stage that began at START
  echo "== $2 ($((SECONDS - $1)) s)"
}

build() {  # build [--product] TREE: a tree that does not build ends the run
  local started=$SECONDS tree=${*: -1}
  if ! "${low[@]}" ./tools/build-tree.sh "$@"; then
    stage "$started" "build build/$tree: failed"
    exit 1
  fi
  stage "$started" "build build/$tree"
}

test_count() {  # test_count DIR: how many tests CTest knows in the tree
  ctest --test-dir "$1" --show-only=json-v1 |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["tests"]))'
}

junit_counts() {  # junit_counts FILE: "PASSED FAILED SKIPPED" from CTest's JUnit report, or nothing
  python3 - "$1" 2>/dev/null <<'EOF'
import sys
import xml.etree.ElementTree as ET

passed = failed = skipped = 0
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("failure") is not None or case.get("status") == "fail":
        failed += 1
    elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
        skipped += 1
    else:
        passed += 1
print(passed, failed, skipped)
EOF
}

failed_cases() {  # failed_cases DIR REPORT: a line per failed test of the tree, naming its failed cases
  python3 - "$1" "$2" 2>/dev/null <<'EOF'
import os
import re
import sys
import xml.etree.ElementTree as ET

tree, report = sys.argv[1], sys.argv[2]
for test in ET.parse(report).getroot().iter("testcase"):
    if test.find("failure") is None and test.get("status") != "fail":
        continue
    name = test.get("name")
    cases = []
    # The program's own GoogleTest report names its failed cases; a program
    # that ended before writing it leaves them only in its output.
    own = os.path.join(tree, "gtest-reports", name + ".xml")
    if os.path.exists(own):
        try:
            for case in ET.parse(own).getroot().iter("testcase"):
                if case.find("failure") is not None:
                    cases.append(case.get("classname") + "." + case.get("name"))
        except ET.ParseError:
            pass
    if not cases:
        output = "".join(test.itertext())
        cases = sorted(set(re.findall(r"^\[  FAILED  \] ([\w/.]+)", output, re.M)))
    named = ", ".join(cases) if cases else "no case named (the program ended before it reported one)"
    print(f"  {tree} {name}: {named}")
EOF
}

# Runs a tree's tests: CTest's output goes to standard output and to
# DIR/ctest.log, its JUnit report to DIR/ctest-junit.xml; DIR/ctest.result
# holds CTest's exit status and the seconds the tests took.
run_ctest() {  # run_ctest DIR JOBS
  local dir=$1 jobs=$2 started=$SECONDS status
  rm -rf "$dir/ctest-junit.xml" "$dir/gtest-reports" "$dir/ctest.result"
  "${low[@]}" ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$PWD/$dir/ctest-junit.xml" |
    tee "$dir/ctest.log"
  status=${PIPESTATUS[0]}
  echo "$status $((SECONDS - started))" >"$dir/ctest.result"
}

# Adds a tree's counts and prints its stage line. CTest's exit status says
# whether a tree passed; its JUnit report gives the counts. Without a
# readable report, or when CTest failed but the report names no failed test,
# the verdict alone counts: every test of the tree passed, or every one
# failed.
count_tree() {  # count_tree DIR
  local dir=$1 report=$PWD/$1/ctest-junit.xml status=1 seconds=0 p='' f='' s=''
  [ -f "$dir/ctest.result" ] && read -r status seconds <"$dir/ctest.result"
  [ -f "$report" ] && read -r p f s < <(junit_counts "$report")
  [ -f "$report" ] && failures+=$(failed_cases "$dir" "$report")$'\n'
  if [ -z "$f" ] || { [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; }; then
    p=0 f=0 s=0
    if [ "$status" -eq 0 ]; then
      p=$(test_count "$dir")
    else
      f=$(test_count "$dir")
      [ "${f:-0}" -gt 0 ] || f=1  # a failed tree is never counted as nothing
    fi
    echo "$dir: CTest exit status $status, no usable report: its tests count by that status"
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  echo "== tests $dir: $p passed, $f failed, $s skipped ($seconds s)"
}

test_tree() {  # test_tree DIR: a tree's tests, in the foreground
  run_ctest "$1" "$(nproc)"
  count_tree "$1"
}

# A Windows tree's prefix, made (about half a minute the first time) while
# the trees build. Every test program runs in a copy of it.
make_prefix() {  # make_prefix TREE ARCH
  mkdir -p "build/$1"
  rm -f "build/$1/prefix.status"
  (
    WINEARCH=$2 ./tools/wine-run.sh "$PWD/build/$1/wineprefix" --ready >"build/$1/prefix.log" 2>&1
    echo $? >"build/$1/prefix.status"
  ) &
}

# A Windows tree's tests in the background, once its prefix is made and
# once the run named by AFTER (a tree's ctest.result) has ended; the output
# is shown by windows_tree_result.
start_windows_tree() {  # start_windows_tree DIR [AFTER]
  local dir=$1 after=${2:-}
  rm -f "$dir/ctest.result"
  (
    while [ ! -f "$dir/prefix.status" ] || { [ -n "$after" ] && [ ! -f "$after" ]; }; do sleep 1; done
    if [ "$(cat "$dir/prefix.status")" != 0 ]; then
      echo "1 0" >"$dir/ctest.result"
      exit
    fi
    low=()
    run_ctest "$dir" $(($(nproc) * 3)) >/dev/null
  ) &
}

windows_tree_result() {  # windows_tree_result DIR: waits for its tests, shows and counts them
  local dir=$1 count
  while [ ! -f "$dir/ctest.result" ]; do sleep 1; done
  if [ "$(cat "$dir/prefix.status")" != 0 ]; then
    count=$(test_count "$dir")
    echo "$dir: its $(cat "$dir/wine-arch") Wine prefix could not be made; the end of its log:"
    tail -n 5 "$dir/prefix.log"
    failed=$((failed + count))
    echo "== tests $dir: 0 passed, $count failed, 0 skipped (0 s)"
    return
  fi
  cat "$dir/ctest.log"
  count_tree "$dir"
}

started=$SECONDS
./tools/install-deps.sh || exit 1
stage "$started" "installs"

runs_32bit=1
reason=$(./tools/runs-32bit.sh) || runs_32bit=0
make_prefix win64 win64
[ "$runs_32bit" = 1 ] && make_prefix win32 win32

build win64
start_windows_tree build/win64
low=(nice -n 10)
if [ "$runs_32bit" = 1 ]; then
  build win32
  start_windows_tree build/win32 build/win64/ctest.result
else
  build --product win32
fi
build native
test_tree build/native
build native-i386
test_tree build/native-i386
build fuzz
test_tree build/fuzz

windows_tree_result build/win64
if [ "$runs_32bit" = 1 ]; then
  windows_tree_result build/win32
else
  count=$(test_count build/win64)
  echo "== tests build/win32 not run: $reason; only its program, its skinning library and its plain code" \
    "were built, not its $count tests, which count as skipped: build/win64 ran them instead (0 s)"
  skipped=$((skipped + count))
fi

if [ -n "${failures//$'\n'/}" ]; then
  echo "failed test cases:"
  printf '%s' "$failures" | grep -v '^$'
fi
total=$((SECONDS - run_started))
echo "== the whole run: $((total / 60)) min $((total % 60)) s ($total s)"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
