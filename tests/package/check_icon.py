#!/usr/bin/python3
"""Checks that each program carries the icon file as its icon, byte for byte.

    check_icon.py <icon.ico> <program.exe>...

The program's icon group 1 (RT_GROUP_ICON) must list the icon file's images in its order, with
the same directory fields, and each RT_ICON it names must be that image's bytes; the program
holds no other icon group and no icon image that the group does not name.
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON = 3, 14


def icon_file_images(data):
    """[(directory fields, image bytes)] of an .ico file."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind) != (0, 1):
        raise ValueError("not an icon file")
    images = []
    for i in range(count):
        fields = data[6 + 16 * i:6 + 16 * i + 12]
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append((fields, data[offset:offset + size]))
    return images


def resources(data):
    """{type id: {name id: bytes}} of a 64-bit PE file (first language of each)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError("not a 64-bit program")
    root_rva, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    table = []
    for i in range(sections):
        virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
        table.append((rva, max(virtual_size, raw_size), raw))

    def at(address):
        for rva, size, raw in table:
            if rva <= address < rva + size:
                return raw + address - rva
        raise ValueError("address 0x%x is in no section" % address)

    root = at(root_rva)

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, root + offset + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, root + offset + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, types in entries(0):
        if kind & 0x80000000 or not types & 0x80000000:
            continue  # named types are not ours
        for name, languages in entries(types & 0x7FFFFFFF):
            if name & 0x80000000:
                continue
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, root + leaf)
            found.setdefault(kind, {})[name] = data[at(rva):at(rva) + size]
    return found


def icon_faults(icon, program):
    expected = icon_file_images(icon)
    found = resources(program)
    groups = found.get(RT_GROUP_ICON, {})
    images = found.get(RT_ICON, {})
    if sorted(groups) != [1]:
        return ["icon groups %s, expected only 1" % sorted(groups)]
    group = groups[1]
    count = struct.unpack_from("<H", group, 4)[0]
    if count != len(expected):
        return ["icon group 1 lists %d images, the icon file %d" % (count, len(expected))]
    faults = []
    named = set()
    for i, (fields, image) in enumerate(expected):
        entry = group[6 + 14 * i:6 + 14 * i + 14]
        nid = struct.unpack_from("<H", entry, 12)[0]
        named.add(nid)
        if entry[:12] != fields:
            faults.append("image %d: directory fields %s, expected %s" % (i + 1, entry[:12].hex(), fields.hex()))
        if images.get(nid) != image:
            faults.append("image %d (RT_ICON %d) is not the icon file's image" % (i + 1, nid))
    if set(images) != named:
        faults.append("icon images %s, the group names %s" % (sorted(images), sorted(named)))
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    icon = open(sys.argv[1], "rb").read()
    failed = False
    for path in sys.argv[2:]:
        for fault in icon_faults(icon, open(path, "rb").read()):
            print("check_icon: %s: %s" % (path, fault), file=sys.stderr)
            failed = True
    if not failed:
        print("check_icon: %s carry %s" % (", ".join(sys.argv[2:]), sys.argv[1]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
