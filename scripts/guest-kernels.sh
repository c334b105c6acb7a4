#!/bin/sh
# Fetches Debian's current kernels for the test guests (amd64 and arm64) with
# apt and unpacks them into build/guests/kernel-ARCH, without installing a
# kernel on this machine. Quick when they are there. Prints nothing else.
set -eu
cd "$(dirname "$0")/.."
dest=build/guests
mkdir -p "$dest"
for arch in amd64 arm64; do
  [ -d "$dest/kernel-$arch/boot" ] && continue
  # The meta package names the versioned one: naming that exactly keeps
  # apt-get download from fetching every version there is.
  meta=linux-image-$arch
  [ "$arch" = "$(dpkg --print-architecture)" ] || meta=$meta:$arch
  package=$(apt-cache depends "$meta" | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
  if [ -z "$package" ]; then
    echo "guest-kernels: apt names no kernel package for $meta (is $arch added with dpkg --add-architecture, and apt-get update run?)" >&2
    exit 1
  fi
  work=$(mktemp -d)
  (cd "$work" && apt-get download -q "$package" >/dev/null 2>&1) || {
    echo "guest-kernels: apt-get download $package failed" >&2
    rm -rf "$work"
    exit 1
  }
  rm -rf "$dest/kernel-$arch.part"
  dpkg-deb -x "$work"/*.deb "$dest/kernel-$arch.part"
  rm -rf "$work"
  mv "$dest/kernel-$arch.part" "$dest/kernel-$arch"
done
