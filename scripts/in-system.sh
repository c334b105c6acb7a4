#!/bin/sh
# Runs a command inside a Debian system folder (scripts/debian-system.sh),
# as root, in a mount namespace of its own: /proc, /sys (read-only), this
# machine's pseudo-terminals (/dev/pts, for the receiver simulator's) and a
# fresh /dev/shm are mounted there, and go with the namespace when the
# command ends, however it ends. The system's /dev holds no serial device.
#   scripts/in-system.sh ROOT [--bind FOLDER]... COMMAND...
#       --bind FOLDER makes this machine's FOLDER (an absolute path) the
#       system's FOLDER too
#   scripts/in-system.sh --qemu COMMAND...
#       runs COMMAND on this machine, in such a namespace without the chroot
#       (mmdebstrap making an ARM system)
# In both, ARM programs run through qemu-user: binfmt_misc is mounted in the
# namespace and qemu-user-static's entries registered. The kernel drops the
# entries when its last mount goes, so they last as long as the command.
set -eu
fail() { echo "in-system: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (mounts, chroot)"

root=""
binds=""
if [ "${1:-}" = --qemu ]; then
  shift
else
  root=$1
  shift
  [ -x "$root/bin/sh" ] || fail "$root is no Debian system"
  while [ "${1:-}" = --bind ]; do
    binds="$binds $2"
    shift 2
  done
fi
[ "$#" -gt 0 ] || fail "no command given"
exec unshare --mount --propagation private sh -eu -c '
  root=$1 binds=$2
  shift 2
  folder=/proc/sys/fs/binfmt_misc
  mount -t binfmt_misc binfmt_misc "$folder"
  for name in qemu-arm qemu-aarch64; do
    [ ! -e "$folder/$name" ] || continue
    [ -f "/usr/lib/binfmt.d/$name.conf" ] || { echo "in-system: no $name.conf: qemu-user-static is missing" >&2; exit 1; }
    # Another command may have registered it meanwhile.
    cat "/usr/lib/binfmt.d/$name.conf" 2>/dev/null >"$folder/register" || [ -e "$folder/$name" ]
  done
  [ -n "$root" ] || exec "$@"
  mount -t proc proc "$root/proc"
  mount -o bind,ro /sys "$root/sys"
  mount --bind /dev/pts "$root/dev/pts"
  mkdir -p "$root/dev/shm"
  mount -t tmpfs shm "$root/dev/shm"
  for bound in $binds; do
    mkdir -p "$root$bound"
    mount --bind "$bound" "$root$bound"
  done
  exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"' \
  in-system "$root" "$binds" "$@"
