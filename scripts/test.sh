#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds (the web page too: the suite's browser tests
# load it), and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh web
scripts/setup.sh all
preset=${ADVERT_PRESET:-release}
ctest --preset "$preset" -j"$(nproc)"
