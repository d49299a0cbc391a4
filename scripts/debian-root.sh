#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs COMMAND in a fresh Debian root of release SUITE as a new user of a new
# machine would: makes the root with mmdebstrap (the packages that every
# Debian system has, and sudo), a user "builder" there whom sudo lets install
# packages, copies the source tree's files into ~builder/advert (the tracked
# and untracked ones, not build/ nor .git: the copy is a source tree as a
# tarball gives it, and its builds are its own) and runs COMMAND in that
# folder as builder, with /proc, /sys, /dev and a /dev/shm of its own
# mounted. Needs root.
#   scripts/debian-root.sh trixie scripts/test.sh
#   scripts/debian-root.sh trixie env ADVERT_PRESET=asan scripts/test.sh
# ADVERT_DEBIAN_MIRROR names the mirror (http://deb.debian.org/debian by
# default). ADVERT_DEBIAN_ROOT=DIR keeps the root in DIR, made there unless
# DIR holds one already (then used as it is, with a new copy of the tree);
# otherwise the root is made in a temporary folder and removed on exit.
# The mounts are made in a mount namespace of the command's own, and every
# process left in the root is ended with it (a process namespace), so that
# nothing of either outlives the script, however it ends.
set -euo pipefail
source_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# < 2)); then
  echo "usage: scripts/debian-root.sh SUITE COMMAND [ARGUMENT...]" >&2
  exit 2
fi
suite=$1
shift
if [[ $(id -u) -ne 0 ]]; then
  echo "debian-root.sh: making a root and entering it needs root" >&2
  exit 2
fi
"$source_tree/scripts/install-packages.sh" debian-root

if [[ -n ${ADVERT_DEBIAN_ROOT:-} ]]; then
  root=$ADVERT_DEBIAN_ROOT
  remove_root=false
else
  root=$(mktemp -d "${TMPDIR:-/var/tmp}/debian-root.XXXXXX")
  remove_root=true
fi
# The mounts live in the namespace alone: out here the root holds none.
entered=''
cleanup() {
  # unshare ignores SIGTERM while its child runs; its end kills the child.
  if [[ -n $entered ]]; then kill -KILL "$entered" 2>/dev/null || true; fi
  if $remove_root; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

user=builder
if [[ ! -x "$root/usr/bin/apt-get" ]]; then
  start=$SECONDS
  mmdebstrap --variant=required --include=sudo --quiet "$suite" "$root" \
    "${ADVERT_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
  echo "debian-root.sh: made a $suite root in $root in $((SECONDS - start)) s"
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The host names as Debian's installer writes them: localhost, and the
# machine's name, which the root shares (sudo looks it up).
[[ -s $root/etc/hosts ]] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
grep -qw -- "$(hostname)" "$root/etc/hosts" || printf '127.0.1.1\t%s\n' "$(hostname)" >>"$root/etc/hosts"
if ! chroot "$root" id "$user" >/dev/null 2>&1; then
  chroot "$root" useradd --create-home --shell /bin/bash "$user"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
fi
tree=/home/$user/advert
rm -rf "${root:?}$tree"
mkdir "$root$tree"
git -C "$source_tree" ls-files -z --cached --others --exclude-standard |
  (cd "$source_tree" && tar --create --null --files-from=- --ignore-failed-read) |
  tar --extract --no-same-owner --directory="$root$tree"
chroot "$root" chown -R "$user:$user" "$tree"

# The inner shell is the namespace's first process: it waits for the
# processes orphaned there (as a launcher's child is), and when it ends, so
# does every process still in the root; it is killed when unshare ends. The
# root is made the namespace's own (pivot_root, not chroot): programs that
# make namespaces of their own, as Chromium's sandbox, may do so only there.
# In the background, so that a signal to this script ends it at once.
unshare --mount --pid --fork --kill-child --propagation private -- bash -euc '
  root=$1 user=$2 tree=$3
  shift 3
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  cd "$root"
  pivot_root . mnt
  umount --lazy /mnt
  cd /
  status=0
  runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
    /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$tree" "$@" || status=$?
  exit "$status"
' bash "$root" "$user" "$tree" "$@" <&0 &
entered=$!
start=$SECONDS
status=0
wait "$entered" || status=$?
entered=''
echo "debian-root.sh: the command ended with status $status after $((SECONDS - start)) s"
exit "$status"
