#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh all
preset=${ADVERT_PRESET:-release}
ctest --preset "$preset" -j"$(nproc)"
