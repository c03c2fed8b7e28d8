"""Copies a ZIP archive and damages the compressed data of its first entry, headers untouched."""
import struct
import sys

source, target = sys.argv[1], sys.argv[2]
data = bytearray(open(source, "rb").read())
if data[:4] != b"PK\x03\x04":
    sys.exit("not a ZIP archive: " + source)
compressed = struct.unpack_from("<I", data, 18)[0]
start = 30 + struct.unpack_from("<H", data, 26)[0] + struct.unpack_from("<H", data, 28)[0]
if compressed < 64:
    sys.exit("first entry too small to damage")
for i in range(start + compressed // 2, start + compressed // 2 + 16):
    data[i] ^= 0xFF
open(target, "wb").write(data)
