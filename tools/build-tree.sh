#!/usr/bin/env bash
# build-tree.sh [--product] TREE [CMAKE-ARGUMENT...]
# Configures and builds one of the five trees under build/ (TREE: win32,
# win64, native, native-i386 or fuzz; see configure-trees.sh). Extra
# arguments go to the configure step.
#
# --product (a Windows tree): only what ships and the code it is made of, the
# program, its skinning library and every library of the code folders, with
# no test or benchmark program (BUILD_TESTING=OFF): for a tree whose tests
# this machine cannot run, where a compile fault must still fail. Without it
# a Windows tree is configured with its tests again.
set -euo pipefail
cd "$(dirname "$0")/.."
testing=ON
if [ "${1:-}" = --product ]; then
  testing=OFF
  shift
fi
tree=${1:?usage: build-tree.sh [--product] TREE [CMAKE-ARGUMENT...]}
shift

case $tree in
  win32 | win64)
    toolchain=cmake/mingw-w64-i686.cmake
    [ "$tree" = win64 ] && toolchain=cmake/mingw-w64-x86_64.cmake
    cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$toolchain \
      -DBUILD_TESTING=$testing "$@" >/dev/null
    ;;
  native)
    cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
    ;;
  native-i386)
    cmake -S . -B build/native-i386 -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake "$@" >/dev/null
    ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTUVALEN_FUZZ=ON "$@" >/dev/null
    ;;
  *)
    echo "build-tree.sh: no tree '$tree' (win32, win64, native, native-i386, fuzz)" >&2
    exit 2
    ;;
esac
cmake --build "build/$tree"
