"""Copies a ZIP archive and damages it in one of these ways, every other byte untouched:
  data       the compressed data of the first entry (headers intact)
  crc        the CRC-32 of the fourth entry, the same in its local header and the central directory
  name       the last entry's name, in both headers, becomes one that climbs out of the folder
  structure  the second entry's local header names another file than the central directory does
"""
import struct
import sys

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
else:
    sys.exit("unknown mode " + mode)
open(target, "wb").write(data)
