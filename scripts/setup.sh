#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and tests need and
# this machine lacks. Safe to run again: present packages are skipped.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev googletest
      libbenchmark-dev qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth
      python3 python3-numpy python3-scipy python3-mpmath libboost-dev
      locales  # the sources localedef makes a decimal-comma locale from for the tests
      clang libclang-rt-14-dev  # clang and its libFuzzer: scripts/fuzz.sh
      gdal-bin python3-gdal python3-segyio  # outside readers of the section exports
      faketime  # the whole-program tests again under a fast clock (.ci/run)
      openbox xdotool)  # a window manager and a pointer to look at the windows under Xvfb by hand
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
