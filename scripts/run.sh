#!/usr/bin/env bash
# Sets everything up, builds, and shows the advertisement in a window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh >&2
exec "$root/build/release/advert"
