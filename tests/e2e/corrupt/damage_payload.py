"""Copies a ZIP archive and damages it in one of these ways, every other byte untouched:
  data       the compressed data of the first entry (headers intact)
  crc        the CRC-32 of the fourth entry, the same in its local header and the central directory
  name       the last entry's name, in both headers, becomes one that climbs out of the folder
  structure  the second entry's local header names another file than the central directory does
  inflate    the fourth entry declares half its real size, in both headers: it inflates past it
  longname   one more entry at the end, whose name no file system can hold (a 300-letter name)
  duplicate  one more entry at the end with the second entry's name
  case       one more entry at the end with the executable's name in other letter case
The last three rebuild the archive with every entry as it was, adding one.
"""
import struct
import sys
import zipfile

source, target = sys.argv[1], sys.argv[2]
mode = sys.argv[3] if len(sys.argv) > 3 else "data"
data = bytearray(open(source, "rb").read())
if data[:4] != b"PK\x03\x04":
    sys.exit("not a ZIP archive: " + source)

end = data.rfind(b"PK\x05\x06")
if end < 0:
    sys.exit("no end record: " + source)
count = struct.unpack_from("<H", data, end + 10)[0]
directory = struct.unpack_from("<I", data, end + 16)[0]

# (central header offset, local header offset, name length) of every entry
entries = []
at = directory
for _ in range(count):
    if data[at:at + 4] != b"PK\x01\x02":
        sys.exit("broken central directory: " + source)
    name_size, extra_size, comment_size = struct.unpack_from("<HHH", data, at + 28)
    local = struct.unpack_from("<I", data, at + 42)[0]
    entries.append((at, local, name_size))
    at += 46 + name_size + extra_size + comment_size

if mode == "data":
    compressed = struct.unpack_from("<I", data, 18)[0]
    start = 30 + struct.unpack_from("<H", data, 26)[0] + struct.unpack_from("<H", data, 28)[0]
    if compressed < 64:
        sys.exit("first entry too small to damage")
    for i in range(start + compressed // 2, start + compressed // 2 + 16):
        data[i] ^= 0xFF
elif mode == "crc":
    central, local, _ = entries[3]
    crc = struct.unpack_from("<I", data, central + 16)[0] ^ 0x5A5A5A5A
    struct.pack_into("<I", data, central + 16, crc)
    struct.pack_into("<I", data, local + 14, crc)
elif mode == "name":
    central, local, size = entries[-1]
    middle = size - len("..\\") - len(".txt")
    if middle < len("escaped"):
        sys.exit("last entry's name too short")
    name = b"..\\" + b"escaped".ljust(middle, b"_") + b".txt"
    data[central + 46:central + 46 + size] = name
    data[local + 30:local + 30 + size] = name
elif mode == "structure":
    _, local, _ = entries[1]
    data[local + 30] ^= 0x20  # letter case: the same file to Windows, another name to the archive
elif mode in ("longname", "duplicate", "case"):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        infos = zin.infolist()
        for info in infos:
            zout.writestr(info, zin.read(info))
        if mode == "longname":
            extra = "docs\\" + "L" * 300 + ".txt"
        elif mode == "duplicate":
            extra = infos[1].filename
        else:
            extra = infos[0].filename.upper()
            if extra == infos[0].filename:
                sys.exit("first entry's name has no letters to change")
        zout.writestr(zipfile.ZipInfo(extra, infos[0].date_time), b"one entry too many", zipfile.ZIP_DEFLATED)
    sys.exit(0)
elif mode == "inflate":
    central, local, _ = entries[3]
    size = struct.unpack_from("<I", data, central + 24)[0] // 2
    struct.pack_into("<I", data, central + 24, size)
    struct.pack_into("<I", data, local + 22, size)
else:
    sys.exit("unknown mode " + mode)
open(target, "wb").write(data)
