#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test.
# Exit status 0 only when all tests pass.
#
# The native, native-i386, fuzz and 64-bit Windows trees run on any x86-64
# machine (native-i386 under qemu-i386 where the machine executes no 32-bit
# code); the 32-bit Windows tree runs where the machine executes 32-bit x86
# programs (tools/runs-32bit.sh). Elsewhere it is still built, and its tests
# are reported as skipped. TUVALEN_NO_32BIT=1 makes a machine that can behave as
# one that cannot.
set -uo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh || exit 1
./tools/configure-trees.sh || exit 1

passed=0
failed=0
skipped=0
failures=''  # a line per failed test, naming its failed cases
prefixes=()
trap 'for p in "${prefixes[@]}"; do WINEPREFIX=$p wineserver -k 2>/dev/null; done' EXIT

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

# CTest's exit status says whether a tree passed; its JUnit report gives the
# counts. Without a readable report, or when CTest failed but the report names
# no failed test, the verdict alone counts: every test of the tree passed, or
# every one failed.
run_tree() {  # run_tree DIR JOBS [wrapper...]
  local dir=$1 jobs=$2
  shift 2
  local report=$PWD/$dir/ctest-junit.xml status p='' f='' s=''
  echo "== tests in $dir"
  rm -rf "$report" "$dir/gtest-reports"
  "$@" ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$report" | tee "$dir/ctest.log"
  status=${PIPESTATUS[0]}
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
    echo "== $dir: CTest exit status $status, no usable report: its tests count by that status"
  fi
  echo "== $dir: $p passed, $f failed, $s skipped"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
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
run_tree build/native-i386 2
run_tree build/fuzz 2
run_windows_tree build/win64
if reason=$(./tools/runs-32bit.sh); then
  run_windows_tree build/win32
else
  count=$(test_count build/win32)
  echo "== build/win32 not run: $reason; its $count tests are skipped, and the 64-bit build (build/win64) ran them instead."
  skipped=$((skipped + count))
fi

if [ -n "${failures//$'\n'/}" ]; then
  echo "failed test cases:"
  printf '%s' "$failures" | grep -v '^$'
fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
