#!/usr/bin/env bash
# Builds the software PC's fuzzer (clang and libFuzzer, in a build of its own)
# and runs it from the committed seed corpus for a bounded time.
#   scripts/fuzz.sh [SECONDS] [more libFuzzer options]
# SECONDS 0 runs without a time limit, e.g. scripts/fuzz.sh 0 -runs=10000000.
# New inputs it finds go to a temporary folder; an input that breaks the
# machine is kept in the build folder as crash-* and the script fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-90}
shift $(($# > 0 ? 1 : 0))
build=${ADVERT_FUZZ_BUILD:-build/fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing: scripts/setup.sh installs it" >&2
  exit 1
fi
[[ -f "$build/build.ninja" ]] || cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" --target softpc_fuzz

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
"$build/softpc_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/$build/" \
  "$@" "$found" tests/fuzz/corpus
