"""Prints what a Windows shortcut (.lnk) starts: its target's local path,
its working folder and its arguments, one a line, as the shell link format
stores them.

Usage: shortcut_target.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, IS_UNICODE = (
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x80)


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("cp1252")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    data = open(sys.argv[1], "rb").read()
    header_size, flags = struct.unpack_from("<I16xI", data, 0)
    if header_size != 0x4C:
        print(f"{sys.argv[1]}: not a shell link", file=sys.stderr)
        return 1
    at = header_size
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & HAS_LINK_INFO:
        size, info_header, info_flags, _, base, _, _ = struct.unpack_from("<7I", data, at)
        if info_flags & 1:  # a volume and a local path
            if info_header >= 0x24:
                target = c_string(data, at + struct.unpack_from("<I", data, at + 28)[0], True)
            else:
                target = c_string(data, at + base, False)
        at += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "cp1252")
            at += 2 + count * width
    if target is None:
        print(f"{sys.argv[1]}: no local target path", file=sys.stderr)
        return 1
    print(target)
    print(strings.get(HAS_WORKING_DIR, ""))
    print(strings.get(HAS_ARGUMENTS, ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
