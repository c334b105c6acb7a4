#!/bin/sh
# Fetches what the test guests boot that this machine does not install:
# Debian's current kernels (amd64 and arm64) and the arm64 busybox-static,
# with apt, unpacked into build/guests/ without installing them. Quick when
# they are there.
set -eu
cd "$(dirname "$0")/.."
dest=build/guests
mkdir -p "$dest"

# unpack PACKAGE DIR: apt-get download, then dpkg-deb -x into DIR.
unpack() {
  work=$(mktemp -d)
  if ! (cd "$work" && apt-get download -q "$1" >/dev/null 2>&1); then
    rm -rf "$work"
    echo "guest-files: apt-get download $1 failed" >&2
    exit 1
  fi
  rm -rf "$2.part"
  dpkg-deb -x "$work"/*.deb "$2.part"
  rm -rf "$work"
  mv "$2.part" "$2"
}

native=$(dpkg --print-architecture)
for arch in amd64 arm64; do
  [ -d "$dest/kernel-$arch/boot" ] && continue
  # The meta package names the versioned one: naming that exactly keeps
  # apt-get download from fetching every version there is.
  meta=linux-image-$arch
  [ "$arch" = "$native" ] || meta=$meta:$arch
  package=$(apt-cache depends "$meta" | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
  if [ -z "$package" ]; then
    echo "guest-files: apt names no kernel package for $meta (is $arch added with dpkg --add-architecture, and apt-get update run?)" >&2
    exit 1
  fi
  unpack "$package" "$dest/kernel-$arch"
done
# The arm64 guest's shell: the amd64 busybox-static installed here cannot
# share its path with the arm64 one.
[ -x "$dest/busybox-arm64/bin/busybox" ] || unpack busybox-static:arm64 "$dest/busybox-arm64"
