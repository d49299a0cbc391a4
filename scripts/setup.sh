#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing, configures and builds the
# preset ADVERT_PRESET (release by default). Safe to run again: it only does
# what is not done yet.
#   scripts/setup.sh window   the window alone (scripts/packages/window.txt):
#                             builds build/window/advert with the window
#                             preset, a build folder of its own, whatever
#                             ADVERT_PRESET says
#   scripts/setup.sh [all]    everything: both programs, ADVERT.COM, the tests
#                             and benchmarks (window.txt, export.txt, test.txt)
#   scripts/setup.sh web      the web page (window.txt, web.txt): builds
#                             build/web/advert.html with the web preset
#   scripts/setup.sh windows  the Windows programs (windows.txt): builds
#                             build/windows/advert.exe, advert.scr and
#                             ADVERT.COM with the windows preset (mingw-w64)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
what=${1:-all}
preset=${ADVERT_PRESET:-release}

case $what in
  window)
    scripts/install-packages.sh window
    # Its own folder: the other presets' builds keep everything they build.
    [[ -f build/window/build.ninja ]] || cmake --preset window
    cmake --build --preset window --target advert
    ;;
  all)
    scripts/install-packages.sh window export test windows
    # Configured again when a build folder was set up for the window alone
    # (as scripts/run.sh once did in build/release).
    if [[ ! -f "build/$preset/build.ninja" ]] ||
      grep -q '^ADVERT_BUILD_\(EXPORT\|TESTS\|BENCHMARKS\|DOS\):BOOL=OFF' "build/$preset/CMakeCache.txt"; then
      cmake --preset "$preset" -DADVERT_BUILD_EXPORT=ON -DADVERT_BUILD_TESTS=ON -DADVERT_BUILD_BENCHMARKS=ON \
        -DADVERT_BUILD_DOS=ON
    fi
    cmake --build --preset "$preset"
    ;;
  web)
    scripts/install-packages.sh window web
    [[ -f build/web/build.ninja ]] || cmake --preset web
    cmake --build --preset web
    ;;
  windows)
    scripts/install-packages.sh windows
    [[ -f build/windows/build.ninja ]] || cmake --preset windows
    cmake --build --preset windows
    ;;
  *)
    echo "usage: scripts/setup.sh [window | all | web | windows]" >&2
    exit 2
    ;;
esac
