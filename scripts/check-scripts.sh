#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every tracked shell script (a file that starts with a shell's #!
# line, a sourced .bash library, the bash completion) with shellcheck,
# warnings and errors; lists what it finds and fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/install-packages.sh format
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.bash || $file == *.bash-completion ]] || head -n 1 "$file" | grep -Eq '^#!.*\b(ba|da|k)?sh\b'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z)
# Sourced files are followed from the top of the tree, where their
# "shellcheck source=" comments start.
shellcheck -S warning -x "${scripts[@]}"
echo "check-scripts.sh: all ${#scripts[@]} shell scripts pass shellcheck"
