#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of the lists named that are missing:
#   scripts/install-packages.sh window export test
# installs what scripts/packages/window.txt, export.txt and test.txt list.
set -euo pipefail
lists=$(cd "$(dirname "${BASH_SOURCE[0]}")/packages" && pwd)

missing=()
for list in "$@"; do
  [[ -f "$lists/$list.txt" ]] || { echo "install-packages.sh: no list $lists/$list.txt" >&2; exit 2; }
  while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done <"$lists/$list.txt"
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  # Through sudo too, which keeps none of the caller's environment.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
