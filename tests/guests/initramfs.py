#!/usr/bin/env python3
"""Makes a test guest's initramfs: busybox-static, the kernel's own modules
that the guest needs (with those they depend on, in load order, read from
each module's modinfo) and an init that shares this machine's root over 9p
and starts the guest agent in it."""
import gzip
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# What each guest needs beyond its kernel's built-in drivers.
MODULES = {
    "amd64": ["9p", "9pnet_virtio", "virtio_pci", "overlay", "uhci_hcd", "ftdi_sio"],
    "arm64": ["9p", "9pnet_virtio", "virtio_pci", "virtio_console", "overlay", "xhci_pci", "ftdi_sio"],
}

INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules.order); do insmod /modules/$m.ko || echo "@@init insmod $m failed"; done
@CONSOLE@
mkdir -p /host /ovl
mount -t 9p -o trans=virtio,version=9p2000.L,ro host /host || echo "@@init the 9p share did not mount"
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
mkdir -p /host/dev/pts
mount -t devpts devpts /host/dev/pts
mount -t tmpfs run /host/run
mkdir -p /host/run/lock
# A writable /tmp over the host's, which may hold the build tree.
mount -t tmpfs ovl /ovl
mkdir -p /ovl/upper /ovl/work
mount -t overlay ov -o lowerdir=/host/tmp,upperdir=/ovl/upper,workdir=/ovl/work /host/tmp
@START@
"""


def module_files(root):
    found = {}
    for path in Path(root).rglob("*.ko"):
        found[path.stem.replace("-", "_")] = path
    return found


def depends(path):
    info = re.search(rb"depends=([\w,-]*)\0", path.read_bytes())
    return [d.replace("-", "_") for d in info.group(1).decode().split(",") if d] if info else []


def load_order(wanted, files):
    order = []

    def visit(name):
        if name in order:
            return
        if name not in files:
            sys.exit(f"initramfs: the kernel has no module {name}")
        for dep in depends(files[name]):
            visit(dep)
        order.append(name)

    for name in wanted:
        visit(name)
    return order


def main():
    arch, kernel_dir, busybox, agent, out = sys.argv[1:6]
    modroot = next(Path(kernel_dir, "lib", "modules").iterdir())
    files = module_files(modroot)
    order = load_order(MODULES[arch], files)
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for d in ("bin", "proc", "sys", "dev", "modules"):
            (root / d).mkdir()
        shutil.copy(busybox, root / "bin" / "busybox")
        for name in order:
            shutil.copy(files[name], root / "modules" / f"{name}.ko")
        (root / "modules.order").write_text("\n".join(order) + "\n")
        init = root / "init"
        # The amd64 guest runs in this machine's root; the arm64 one cannot, and
        # runs the agent from the share with busybox's shell.
        start = (f"exec chroot /host /bin/sh {agent} {arch}" if arch == "amd64"
                 else f"exec /bin/sh /host{agent} {arch}")
        # The arm64 guest's console, a virtio console, comes with its module.
        console = "exec </dev/hvc0 >/dev/hvc0 2>&1" if arch == "arm64" else ""
        init.write_text(INIT.replace("@START@", start).replace("@CONSOLE@", console))
        init.chmod(0o755)
        listing = "\n".join(str(p.relative_to(root)) for p in sorted(root.rglob("*"))) + "\n"
        archive = subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=listing.encode(),
                                 stdout=subprocess.PIPE, check=True).stdout
    Path(out).write_bytes(gzip.compress(archive, compresslevel=1))


if __name__ == "__main__":
    main()
