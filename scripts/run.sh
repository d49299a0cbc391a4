#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the window needs, builds advert in build/window (a folder of
# its own, so that build/release keeps everything) and shows the
# advertisement in a window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh window >&2
exec "$root/build/window/advert"
