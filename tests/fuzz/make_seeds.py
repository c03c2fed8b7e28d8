# Seed archives for the ZIP fuzzer: small, varied, made with the standard library, and by hand
# where it writes no such form (ZIP64 end records, NTFS times, folder entries with attributes).
import io
import struct
import sys
import zipfile

out = sys.argv[1]


def archive(entries, method=zipfile.ZIP_DEFLATED, comment=b"", force_zip64=False):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for entry, data in entries:
            info = entry if isinstance(entry, zipfile.ZipInfo) else zipfile.ZipInfo(entry, (2020, 1, 2, 3, 4, 6))
            info.compress_type = method
            with z.open(info, "w", force_zip64=force_zip64) as f:
                f.write(data)
        z.comment = comment
    return buf.getvalue()


def save(name, data):
    with open(f"{out}/{name}.zip", "wb") as f:
        f.write(data)


def with_zip64_end(data):
    """The same archive ending with a ZIP64 end record and locator, the end record holding markers."""
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end, 1)
    tail = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return data[:end] + record + locator + tail


def ntfs(modified):
    return struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 1, 24, modified, modified, modified)


save("deflate", archive([("a.txt", b"hello " * 50), ("dir/b.bin", bytes(range(256)) * 4), ("empty", b"")]))
save("stored", archive([("s.txt", b"stored data"), ("x/y/z", b"zz")], zipfile.ZIP_STORED))
save("comment", archive([("de/MAINUI.locbin", b"\x01\x00\x00\x00k\x00\x01\x00\x00\x00v\x00")], comment=b"build"))
save("names", archive([("source\\web\\index.html", b"<html>"), ("\u00fcber.txt", b"u"), ("../evil", b"e")]))
save("empty", archive([]))
# ZIP64: sizes in the local headers' ZIP64 fields, then also a ZIP64 end record.
zip64 = archive([("big/one.bin", b"\x00" * 3000), ("two.txt", b"two " * 20)], force_zip64=True)
save("zip64-local", zip64)
save("zip64-end", with_zip64_end(zip64))
# Times and attributes as our writer stores them: NTFS fields, MS-DOS bits, folder entries.
stamped = []
for name, attributes, data in [("docs/", 0x12, b""), ("docs/read-only.txt", 0x01, b"ro"), ("hidden.ini", 0x02, b"h")]:
    info = zipfile.ZipInfo(name, (2001, 2, 3, 4, 5, 6))
    info.create_system = 0
    info.external_attr = attributes
    info.extra = ntfs(126256467071234567)
    stamped.append((info, data))
save("stamped", archive(stamped))
save("stamped-zip64-end", with_zip64_end(archive(stamped)))
