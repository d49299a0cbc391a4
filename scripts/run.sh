#!/usr/bin/env bash
# Installs what the window needs, builds advert and shows the advertisement
# in a window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh window >&2
exec "$root/build/${ADVERT_PRESET:-release}/advert"
