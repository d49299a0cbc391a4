#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers (clang and libFuzzer, in a build of its own) and runs each
# from its committed seed corpus for a bounded time: the software PC's for
# SECONDS, the board text file reader's for a third of that.
#   scripts/fuzz.sh [SECONDS] [more libFuzzer options]
# SECONDS 0 runs without a time limit, e.g. scripts/fuzz.sh 0 -runs=10000000.
# New inputs it finds go to a temporary folder; an input that breaks the
# machine is kept in the build folder as TARGET-crash-* and the script fails.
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
cmake --build "$build" --target softpc_fuzz message_file_fuzz

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
# fuzz TARGET SECONDS CORPUS
fuzz() {
  mkdir -p "$found/$1"
  "$build/$1" -max_total_time="$2" -print_final_stats=1 -artifact_prefix="$root/$build/$1-" \
    "${options[@]}" "$found/$1" "$3"
}
options=("$@")
fuzz softpc_fuzz "$seconds" tests/fuzz/corpus
fuzz message_file_fuzz $((seconds / 3)) tests/fuzz/message_file_corpus
