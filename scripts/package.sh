#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release preset and its Debian package,
# build/release/packages/advert_VERSION_ARCH.deb, or the Windows programs'
# archive, build/windows/advert-VERSION-windows-x86_64.zip.
#   scripts/package.sh [--lint]
#   scripts/package.sh windows
# --lint checks the package with lintian too and fails on an error.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
lint=false
case ${1:-} in
  --lint) lint=true ;;
  windows)
    scripts/setup.sh windows
    echo build/windows/advert-*-windows-x86_64.zip
    exit 0
    ;;
  "") ;;
  *)
    echo "usage: scripts/package.sh [--lint | windows]" >&2
    exit 2
    ;;
esac

ADVERT_PRESET=release scripts/setup.sh all
out=build/release/packages
rm -rf "$out"
cpack -G DEB --config build/release/CPackConfig.cmake -B "$out"
deb=$(echo "$out"/advert_*.deb)
echo "$deb"
if $lint; then
  scripts/install-packages.sh lint
  lintian --fail-on error --display-info "$deb"
fi
