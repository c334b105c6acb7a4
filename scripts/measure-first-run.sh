#!/bin/sh
# Measures a first run on a fresh Debian 12: a minimal Debian 12 made with
# debootstrap (minbase) in a folder, this repository's committed HEAD cloned
# into it, and ./scripts/run.sh run there with no display, driven by
# tools/first_run.py (instruction box, 4, 3, q). Prints the time to the
# window, the packages run.sh installed (count, download and installed size,
# time) and fails if any of them is one of the test command's alone.
# Needs root, a network (the mirror is this machine's apt's, or
# DOZEDODUR_DEBIAN_MIRROR) and about 1.5 GB in /var/tmp; removes its folder
# unless KEEP=1.
set -eu
cd "$(dirname "$0")/.."
fail() { echo "first run: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mounts)"
for tool in debootstrap unshare git /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/bootstrap.sh test installs it)"
done
work=$(mktemp -d /var/tmp/dozedodur-first-run.XXXXXX)
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$work"' EXIT
root=$work/root

mirror=$(scripts/debian-mirror.sh main) || fail "no Debian mirror to make the system from"
echo "first run: making a fresh Debian 12 in $root from $mirror" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -n 3 "$work/debootstrap.log")"
echo "deb $mirror bookworm-updates main" >>"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q "$PWD" "$root/root/doze-dodur"
echo "first run: $(chroot "$root" dpkg-query -W | wc -l) packages; ./scripts/run.sh at $(git log -1 --format=%h)" >&2

# In a mount namespace of its own, so that the mounts go with it. The
# chroot's /dev holds no serial device.
unshare --mount --propagation private sh -eu -c '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount -o bind,ro /sys "$root/sys"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs shm "$root/dev/shm"
  exec "$@"' first-run "$root" /usr/bin/python3 tools/first_run.py "$work/run.log" \
  chroot "$root" /usr/bin/env -u DISPLAY HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  sh -c 'cd /root/doze-dodur && exec ./scripts/run.sh' || fail "the demo did not run through (kept in $work/run.log)"

# What run.sh installed: one apt-get run, in the chroot's history.
/usr/bin/python3 - "$root" <<'PY'
import re, subprocess, sys
root = sys.argv[1]
log = open(f"{root}/var/log/apt/history.log").read()
run = [block for block in log.split("\n\n") if "\nInstall: " in block][-1]
times = re.findall(r"^(?:Start|End)-Date: (.*)$", run, re.M)
installed = re.findall(r"([^\s,()]+):(\w+) \(([^,)]+)", run.split("\nInstall: ")[1].split("\n")[0])
shown = subprocess.run(["chroot", root, "apt-cache", "show", *(f"{n}:{a}={v}" for n, a, v in installed)],
                       capture_output=True, text=True, check=True).stdout
download = sum(int(s) for s in re.findall(r"^Size: (\d+)", shown, re.M))
size = sum(int(s) for s in re.findall(r"^Installed-Size: (\d+)", shown, re.M)) * 1024
print(f"packages: {len(installed)} installed, {download / 1e6:.0f} MB downloaded, {size / 1e6:.0f} MB installed, "
      f"from {times[0]} to {times[1]}")
PY

# Nothing that only the test list needs: a package of that list is allowed
# when the demo's own packages depend on it (build-essential on dpkg-dev).
lists=$(sed '/^purpose=/,$d' scripts/bootstrap.sh)
test_only=$(echo "$lists" | sh -c '. /dev/stdin; echo $TEST_PACKAGES')
demo=$(echo "$lists" | sh -c '. /dev/stdin; echo $DEMO_PACKAGES $HEADLESS_PACKAGES')
# shellcheck disable=SC2086
chroot "$root" apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $demo | grep -v '^ ' | sort -u >"$work/demo-needs"
found=""
shared=""
for package in $test_only; do
  if chroot "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    if grep -qx "$package" "$work/demo-needs"; then shared="$shared $package"; else found="$found $package"; fi
  fi
done
[ -z "$found" ] || fail "run.sh installed packages that only the test list needs:$found"
echo "first run: nothing that only the test list needs installed (of its $(echo "$test_only" | wc -w) packages, the demo needs too:${shared:- none})" >&2
