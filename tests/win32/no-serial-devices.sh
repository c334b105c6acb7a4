#!/bin/sh
# Runs a command in this mount namespace (the caller enters a new one with
# unshare) with a /dev that holds no serial device: Wine maps every serial
# device it finds to a COM port, and neither Wine nor a test may ever open
# this machine's own ports (/dev/ttyS0 is the console). The pseudo-terminals
# the tests use stay visible under /dev/pts.
set -eu
old=$(mktemp -d /tmp/dd-dev.XXXXXX)
mount --rbind /dev "$old"
mount -t tmpfs -o mode=755 dd-dev /dev
for node in null zero full random urandom tty ptmx; do
  : >"/dev/$node"
  mount --bind "$old/$node" "/dev/$node"
done
for dir in pts shm mqueue; do
  if [ -d "$old/$dir" ]; then
    mkdir "/dev/$dir"
    mount --rbind "$old/$dir" "/dev/$dir"
  fi
done
ln -s /proc/self/fd /dev/fd
ln -s fd/0 /dev/stdin
ln -s fd/1 /dev/stdout
ln -s fd/2 /dev/stderr
umount -l "$old"
rmdir "$old"
exec "$@"
