#!/usr/bin/env bash
# Sets everything up, builds, and shows the advertisement.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh >&2
out="$root/build/advert-frame-300.png"
"$root/build/release/advert-export" --frame 300 -o "$out"
echo "Frame 300 of the advertisement is in $out"
