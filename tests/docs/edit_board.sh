#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The examples' editor: the edit that a person makes in the stock text of a
# board (advert-export -o board.txt), another board's name and its nodes'
# numbers, as the README's example says.
#   edit_board.sh FILE
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 FILE" >&2
  exit 2
fi
grep -q 'Punainen Kaista' "$1" || { echo "edit_board.sh: $1 does not hold the stock text's board name" >&2; exit 1; }
sed -i -e 's/Punainen Kaista/Vihreä Linja/' -e 's/(90) 123 456/(09) 765 432/' "$1"
