#!/usr/bin/env bash
# Installs what building, running and testing Tuvalen needs on a Debian machine.
# Idempotent: packages already present are not asked for again, and the package
# lists are refreshed at most once per run.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib qemu-user clang libclang-rt-dev googletest libgtest-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  xvfb xauth x11-utils xdotool locales-all fonts-wqy-microhei fonts-wine imagemagick
  openssl python3 curl file clang-format bc
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ -n "${need_update:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
