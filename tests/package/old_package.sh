#!/bin/sh
# Makes doze-dodur 0.1, the last single package (both programs in it), for
# the upgrade check (check_install.sh upgrade), in seconds: from 0.1's own
# control fields and file list (tests/package/old-0.1/), not from its
# sources. What dpkg and apt do in the upgrade depends on no more: its name,
# version and dependencies against the new packages' Breaks and Replaces,
# and which of its files they take over. Each file holds a line that names
# it in place of 0.1's bytes, which nothing in the upgrade reads.
# Its path is printed: build/old-0.1/doze-dodur_0.1_amd64.deb.
#
# The data were read from 0.1 built once from its commit 78ecb7d (git
# archive 78ecb7d, then its own scripts/package.sh on Debian 12 amd64):
#   dpkg-deb -f doze-dodur_0.1_amd64.deb > control
#   dpkg-deb -c doze-dodur_0.1_amd64.deb   (the files' modes and paths)
set -eu
cd "$(dirname "$0")/../.."
data=tests/package/old-0.1
folder=build/old-0.1
deb=$folder/doze-dodur_0.1_amd64.deb
umask 022
rm -rf "$folder"
mkdir -p "$folder/root/DEBIAN"
grep -v '^#' "$data/files" | while read -r mode path; do
  mkdir -p "$folder/root${path%/*}"
  echo "doze-dodur 0.1: $path" >"$folder/root$path"
  chmod "$mode" "$folder/root$path"
done
cp "$data/control" "$folder/root/DEBIAN/control"
(cd "$folder/root" && find usr -type f | sort | xargs md5sum) >"$folder/root/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$folder/root" "$deb" >&2
echo "$deb"
