"""Copies a block payload (src/pack/PackFormat.h) and damages it in one of these ways, keeping its
header's SHA-256 of the table right, so that only extraction finds the fault:
  block  eight bytes in the middle of the first block's packed data changed
  size   the last block decodes to 4 KiB more than the table states (re-encoded, its packed size
         and CRC-32 fitted)
  sha    the SHA-256 that the table states for icon.ico changed
  zstd   not damaged: every block re-encoded as a zstd frame (`zstd -19`), which a program built
         without the zstd decoder cannot read
  damage_pack.py <payload> <out> <mode>
"""
import hashlib
import lzma
import struct
import subprocess
import sys
import zlib

source, target, mode = sys.argv[1], sys.argv[2], sys.argv[3]
data = bytearray(open(source, "rb").read())
if data[:8] != b"TAVSPACK":
    sys.exit("not a block payload: " + source)
table_size = struct.unpack_from("<Q", data, 16)[0]
table = bytearray(data[64:64 + table_size])
blocks = data[64 + table_size:]
block_count, folder_count, file_count = struct.unpack_from("<QQQ", table, 0)

# (record offset in the table, codec, parameter, packed size, packed offset in blocks) per block
records = []
at, packed_at = 24, 0
for _ in range(block_count):
    codec, _filter, _, parameter, packed, _decoded, _crc, _ = struct.unpack_from("<BBHIQQII", table, at)
    records.append((at, codec, _filter, parameter, packed, packed_at))
    at += 32
    packed_at += packed
for _ in range(folder_count):
    at += 16 + struct.unpack_from("<I", table, at)[0]

if mode == "block":
    _, _, _, _, packed, start = records[0]
    middle = start + packed // 2
    blocks[middle:middle + 8] = bytes(b ^ 0xFF for b in blocks[middle:middle + 8])
elif mode == "size":
    record, codec, filt, parameter, packed, start = records[-1]
    if codec != 1 or filt != 0:
        sys.exit("the last block is not plain LZMA2")
    filters = [{"id": lzma.FILTER_LZMA2, "dict_size": parameter}]
    decoded = lzma.decompress(bytes(blocks[start:start + packed]), format=lzma.FORMAT_RAW, filters=filters)
    longer = lzma.compress(decoded + b"x" * 4096, format=lzma.FORMAT_RAW, filters=filters)
    blocks[start:start + packed] = longer
    struct.pack_into("<Q", table, record + 8, len(longer))
    struct.pack_into("<I", table, record + 24, zlib.crc32(longer))
elif mode == "sha":
    for _ in range(file_count):
        name_size = struct.unpack_from("<I", table, at)[0]
        name = bytes(table[at + 72:at + 72 + name_size])
        if name == b"icon.ico":
            table[at + 40] ^= 0x01
            break
        at += 72 + name_size
    else:
        sys.exit("no icon.ico in " + source)
elif mode == "zstd":
    window_log = 20
    rebuilt = bytearray()
    for record, codec, filt, parameter, packed, start in records:
        if codec != 1:
            sys.exit("a block is not LZMA2")
        filters = ([{"id": lzma.FILTER_X86}] if filt == 1 else []) + [{"id": lzma.FILTER_LZMA2, "dict_size": parameter}]
        decoded = lzma.decompress(bytes(blocks[start:start + packed]), format=lzma.FORMAT_RAW, filters=filters)
        frame = subprocess.run(["zstd", "-19", "-q", "-c", f"--zstd=wlog={window_log}"], input=decoded,
                               stdout=subprocess.PIPE, check=True).stdout
        struct.pack_into("<BBHI", table, record, 2, 0, 0, window_log)
        struct.pack_into("<Q", table, record + 8, len(frame))
        struct.pack_into("<I", table, record + 24, zlib.crc32(frame))
        rebuilt += frame
    blocks = rebuilt
else:
    sys.exit("unknown mode: " + mode)

header = bytearray(data[:64])
header[24:56] = hashlib.sha256(table).digest()
open(target, "wb").write(bytes(header) + bytes(table) + bytes(blocks))
