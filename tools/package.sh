#!/usr/bin/env bash
# Builds both machines' release zips: dist/Tuvalen-<version>-x86.zip,
# dist/Tuvalen-<version>-x64.zip and dist/SHA256SUMS over the two.
#   tools/package.sh [SITE_HOST]
# Each machine gets a tree of its own (build/release-x86, build/release-x64),
# configured with BUILD_TESTING=OFF so it builds only what ships. Without
# SITE_HOST the program is built for the demo site (the project's default),
# whatever an earlier run of this script chose. SOURCE_DATE_EPOCH, when set,
# dates the zip entries; otherwise the last commit does.
set -euo pipefail
cd "$(dirname "$0")/.."

host=()
if [ $# -gt 0 ]; then
  host=(-DTUVALEN_SITE_HOST="$1")
else
  host=(-UTUVALEN_SITE_HOST)
fi

for machine in x86 x64; do
  case $machine in
    x86) toolchain=cmake/mingw-w64-i686.cmake ;;
    x64) toolchain=cmake/mingw-w64-x86_64.cmake ;;
  esac
  tree=build/release-$machine
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$toolchain \
    -DBUILD_TESTING=OFF "${host[@]}" >/dev/null
  cmake --build "$tree" --target package
done
echo "== dist/SHA256SUMS"
cat dist/SHA256SUMS
