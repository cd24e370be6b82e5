#!/usr/bin/env bash
# with-small-disk.sh DIR SIZE COMMAND...
# Runs COMMAND with a small file system of its own: a tmpfs of SIZE (as
# mount's size= takes it, e.g. 512k) mounted on DIR, its Windows path (drive
# Z:, the root as Wine shows it) in TUVALEN_SMALL_DISK. The tmpfs is
# unmounted afterwards whatever COMMAND did. Where mounting is not permitted
# (not root, a container without the right) COMMAND runs all the same, with
# TUVALEN_SMALL_DISK_UNAVAILABLE saying why, so that its tests can say so.
set -u
dir=$1
size=$2
shift 2
mkdir -p "$dir" || exit 1
dir=$(cd "$dir" && pwd)

unmount() {
  for _ in 1 2 3 4 5; do
    mountpoint -q "$dir" || return 0
    umount "$dir" 2>/dev/null && return 0
    sleep 1  # a program that had files open there may still be ending
  done
  umount -l "$dir"
}

unmount  # left by a run that was killed
mounted=0
trap '[ "$mounted" = 1 ] && unmount' EXIT
if error=$(mount -t tmpfs -o "size=$size,mode=0777" tmpfs "$dir" 2>&1); then
  mounted=1
  export TUVALEN_SMALL_DISK="Z:${dir//\//\\}"
else
  export TUVALEN_SMALL_DISK_UNAVAILABLE="mount -t tmpfs on $dir failed: $error"
fi
"$@"
