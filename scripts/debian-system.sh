#!/bin/sh
# Makes a minimal Debian system with mmdebstrap from Debian's registry, once:
# later calls find it made and only print its path.
#   scripts/debian-system.sh base RELEASE ARCH
#       build/systems/deb<RELEASE>-<ARCH>.tar: the minbase variant (dpkg and
#       apt, no more), as a tar that each install check unpacks afresh
#   scripts/debian-system.sh build RELEASE
#       build/systems/deb<RELEASE>-build/: an amd64 system that builds the
#       packages of that release for amd64, arm64 and armhf: compilers,
#       CMake, Ninja, Qt 6 and libjpeg for each architecture, dpkg-dev
# RELEASE is 12 (bookworm) or 13 (trixie). An ARM system's own programs run
# under qemu-user (scripts/in-system.sh).
# Needs root and the network; the mirror is this machine's apt's
# (scripts/debian-mirror.sh tells how to name another). apt retries what the network drops, in the
# system's own settings too.
set -eu
cd "$(dirname "$0")/.."
usage="usage: scripts/debian-system.sh base 12|13 amd64|arm64|armhf | build 12|13"
fail() { echo "debian-system: $*" >&2; exit 1; }

case "${2:-}" in
  12) codename=bookworm ;;
  13) codename=trixie ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$#:$1" in
  3:base)
    case "$3" in amd64 | arm64 | armhf) ;; *) echo "$usage" >&2; exit 2 ;; esac
    target=build/systems/deb$2-$3.tar
    architectures=$3
    format=tar
    # apt's lists are kept: each install uses them.
    keep=--skip=cleanup/apt/lists
    include="" ;;
  2:build)
    target=build/systems/deb$2-build
    architectures=amd64,arm64,armhf
    format=directory
    keep=""
    include="build-essential cmake ninja-build pkg-config file dpkg-dev qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev"
    for arch in arm64 armhf; do
      include="$include crossbuild-essential-$arch qt6-base-dev:$arch libjpeg62-turbo-dev:$arch"
    done ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
# What the system was made from: a change remakes it.
recipe="$codename $architectures $include"
if [ -e "$target" ] && [ "$(cat "$target.recipe" 2>/dev/null)" = "$recipe" ]; then
  echo "$target"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap, chroot)"
command -v mmdebstrap >/dev/null 2>&1 || fail "mmdebstrap is missing (scripts/bootstrap.sh test installs it)"

mkdir -p build/systems
rm -rf "$target" "$target.recipe" "$target.making"
log=$target.log
mirror=$(scripts/debian-mirror.sh main) || exit 1
security=$(scripts/debian-mirror.sh security) || exit 1
started=$(date +%s)
echo "debian-system: making $target (Debian $2, $architectures)" >&2
# shellcheck disable=SC2086
if ! ./scripts/in-system.sh --qemu mmdebstrap --mode=root --variant=minbase --architectures="$architectures" \
  --format="$format" $keep --aptopt='Acquire::Retries "5"' \
  ${include:+--include="$(echo $include | tr ' ' ,)"} \
  "$codename" "$target.making" \
  "deb $mirror $codename main" "deb $mirror $codename-updates main" \
  "deb $security $codename-security main" >"$log" 2>&1; then
  rm -rf "$target.making"
  fail "mmdebstrap failed (all in $log): $(tail -n 5 "$log")"
fi
mv "$target.making" "$target"
echo "$recipe" >"$target.recipe"
echo "debian-system: $target made in $(($(date +%s) - started)) s, $(du -sh "$target" | cut -f1)" >&2
echo "$target"
