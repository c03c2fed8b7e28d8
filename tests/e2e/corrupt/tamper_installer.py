"""Copies a built installer and changes what travels after its image, as someone who edits the
file afterwards would; the trailer keeps the SHA-256 of the payload the build appended:
  fixedcrc  one entry's content changed and the archive written again, so that its CRC-32 in both
            headers fits the new bytes; the trailer names the new archive's offset and size. A block
            payload gets eight bytes in the middle of its blocks changed, which its own checks
            would find only while extracting
  rehashed  as fixedcrc, and the trailer names the changed archive's SHA-256 too, as someone who
            knows the format would write it: only the digest inside the image still tells
  cut       the file ends in the middle of the payload (a download that stopped)
  image     one letter of the DOS stub's text changed: the payload and trailer untouched, so
            only a signature tells (for a signed installer, whose trailer is not at the end)
  tamper_installer.py <installer.exe> <out.exe> <mode>
"""
import hashlib
import io
import shutil
import struct
import sys
import zipfile

MAGIC = b"TavsPay1"
TRAILER = struct.calcsize("<QQ") + 32 + len(MAGIC)

source, target, mode = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(source, "rb").read()
if mode == "image":
    at = data.find(b"DOS mode", 0, 512)
    if at < 0:
        sys.exit("no DOS stub text: " + source)
    open(target, "wb").write(data[:at] + b"dos" + data[at + 3:])
    shutil.copymode(source, target)
    sys.exit(0)
if data[-len(MAGIC):] != MAGIC:
    sys.exit("no payload trailer (signed installers are not handled): " + source)
offset, size = struct.unpack_from("<QQ", data, len(data) - TRAILER)
digest = data[len(data) - TRAILER + 16:len(data) - len(MAGIC)]
image, payload = data[:offset], data[offset:offset + size]

if mode in ("fixedcrc", "rehashed") and payload[:8] == b"TAVSPACK":
    table_size = struct.unpack_from("<Q", payload, 16)[0]
    blocks = 64 + table_size
    middle = blocks + (len(payload) - blocks) // 2
    payload = payload[:middle] + bytes(b ^ 0xFF for b in payload[middle:middle + 8]) + payload[middle + 8:]
    if mode == "rehashed":
        digest = hashlib.sha256(payload).digest()
    out = image + payload + data[offset + size:len(data) - TRAILER] + struct.pack("<QQ", offset, size) + digest + MAGIC
elif mode in ("fixedcrc", "rehashed"):
    changed = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(payload)) as zin, zipfile.ZipFile(changed, "w", zipfile.ZIP_DEFLATED) as zout:
        infos = zin.infolist()
        victim = next(info.filename for info in infos if info.file_size >= 16)
        for info in infos:
            content = zin.read(info)
            if info.filename == victim:  # same size, eight other bytes in the middle
                middle = len(content) // 2
                content = content[:middle] + bytes(b ^ 0xFF for b in content[middle:middle + 8]) + content[middle + 8:]
            zout.writestr(info, content)
    payload = changed.getvalue()
    if mode == "rehashed":
        digest = hashlib.sha256(payload).digest()
    trailer = struct.pack("<QQ", offset, len(payload)) + digest + MAGIC
    out = image + payload + b"\0" * (-(offset + len(payload) + len(trailer)) % 8) + trailer
elif mode == "cut":
    out = data[:offset + size // 2]
else:
    sys.exit("unknown mode: " + mode)
open(target, "wb").write(out)
shutil.copymode(source, target)
