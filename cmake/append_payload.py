"""Appends a payload ZIP to a program file, followed by the trailer zip/AppendedPayload.h
describes (offset, size, SHA-256 of the payload, magic), padded so that it ends on a multiple of 8.
The payload's SHA-256 is also written into the image, after the one mark the installer reserves for
it (installer/Payload.cpp), so that the running program itself knows the payload it was built with.
  append_payload.py <program.exe> <payload> [<out.exe>]
With <out.exe>, the program is left as it is and the installer with its payload written there
(whole or not at all). The program must carry no certificate table yet: it is signed after this,
so that the signature covers the payload."""
import hashlib
import os
import shutil
import struct
import sys

MAGIC = b"TavsPay1"
DIGEST_MARK = b"TavsPayloadSha2:"

if len(sys.argv) not in (3, 4):
    sys.exit(__doc__)
program, payload = sys.argv[1], sys.argv[2]
out = sys.argv[3] if len(sys.argv) == 4 else None
with open(program, "rb") as f:
    head = f.read(4096)
pe = struct.unpack_from("<I", head, 0x3C)[0]
security = pe + 24 + 112 + 4 * 8
if head[:2] != b"MZ" or head[pe:pe + 4] != b"PE\0\0" or struct.unpack_from("<H", head, pe + 24)[0] != 0x20B:
    sys.exit("not a 64-bit Windows program: " + program)
if struct.unpack_from("<I", head, security + 4)[0] != 0:
    sys.exit("already signed (append the payload before signing): " + program)
with open(program, "rb") as f:
    f.seek(-len(MAGIC), os.SEEK_END)
    if f.read() == MAGIC:
        sys.exit("already carries a payload: " + program)

with open(program, "rb") as f:
    image = bytearray(f.read())
if out:
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + ".new"
    shutil.copyfile(program, partial)
    shutil.copymode(program, partial)
    program = partial
mark = image.find(DIGEST_MARK)
if mark < 0 or image.find(DIGEST_MARK, mark + 1) >= 0:
    sys.exit("not one payload digest mark in the image: " + program)
digest_at = mark + len(DIGEST_MARK)
if image[digest_at:digest_at + 32] != bytes(32):
    sys.exit("the payload digest mark is already filled in: " + program)

offset = len(image)
digest = hashlib.sha256()
size = 0
with open(program, "ab") as target, open(payload, "rb") as source:
    while True:
        piece = source.read(1 << 20)
        if not piece:
            break
        digest.update(piece)
        target.write(piece)
        size += len(piece)
    trailer = struct.pack("<QQ", offset, size) + digest.digest() + MAGIC
    target.write(b"\0" * (-(offset + size + len(trailer)) % 8))
    target.write(trailer)

# The digest into the image, and the header's checksum as the linker computed it, now over the
# image with its digest.
image[digest_at:digest_at + 32] = digest.digest()
checksum_at = pe + 24 + 64
struct.pack_into("<I", image, checksum_at, 0)
total = 0
for (word,) in struct.iter_unpack("<H", image + b"\0" * (len(image) % 2)):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
with open(program, "r+b") as f:
    f.seek(digest_at)
    f.write(digest.digest())
    f.seek(checksum_at)
    f.write(struct.pack("<I", (total + len(image)) & 0xFFFFFFFF))
if out:
    os.replace(program, out)
