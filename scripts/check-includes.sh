#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every tracked C, C++ and assembly file includes only headers of
# its own folder and of folders below it, in the order of the README's
# layout; lists FILE:LINE: what is wrong and fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Each folder's level. A file may include from its own folder and from any
# folder of a lower level; folders of one level know nothing of each other.
# An include without a folder ("version_info.h") is the file's own folder's
# or its build folder's.
levels='
0 charset
0 platform
1 platform/dos
1 bands
1 dressing
1 softpc/font
2 flow
3 softpc
4 frontends/process
4 frontends/version
4 frontends/icon
4 frontends/placement
5 frontends/cli
5 frontends/atomic_file
6 frontends/message_file
6 frontends/video
6 frontends/saver
7 frontends/formats
7 frontends/window
7 frontends/win32
8 frontends/export
8 frontends/web
8 packaging
9 tests/support
9 tests/harness
10 tests
10 tests/dos
10 tests/dos_on_softpc
10 tests/dos_on_softpc/fixtures
10 tests/fuzz
10 tests/web
10 tests/window
10 tests/windows
10 bench
'

git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.S' |
  xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
  awk -v levels="$levels" '
    BEGIN {
      count = split(levels, rows, "\n")
      for (i = 1; i <= count; ++i)
        if (split(rows[i], field, " ") == 2) level[field[2]] = field[1]
    }
    function folder(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "" }
    {
      split($0, part, ":")
      file = part[1]
      line = part[2]
      included = $0
      sub(/^[^"]*"/, "", included)
      sub(/".*$/, "", included)
      from = folder(file)
      to = folder(included)
      if (to == "" || to == from) next
      if (!(from in level)) {
        printf "%s:%s: the folder %s has no level in scripts/check-includes.sh\n", file, line, from
        bad = 1
      } else if (!(to in level)) {
        printf "%s:%s: includes %s, from %s, which has no level in scripts/check-includes.sh\n", file, line, included, to
        bad = 1
      } else if (level[to] >= level[from]) {
        printf "%s:%s: %s (level %d) includes %s of %s (level %d): folders include only lower levels\n", file, line, from,
          level[from], included, to, level[to]
        bad = 1
      }
      ++checked
    }
    END {
      if (bad) exit 1
      printf "check-includes.sh: all %d includes across folders go downwards\n", checked
    }'
