# Seed archives for the ZIP fuzzer: small, varied, made with the standard library.
import io
import sys
import zipfile

out = sys.argv[1]


def write(name, entries, method=zipfile.ZIP_DEFLATED, comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for entry, data in entries:
            z.writestr(entry, data)
        z.comment = comment
    with open(f"{out}/{name}.zip", "wb") as f:
        f.write(buf.getvalue())


write("deflate", [("a.txt", b"hello " * 50), ("dir/b.bin", bytes(range(256)) * 4), ("empty", b"")])
write("stored", [("s.txt", b"stored data"), ("x/y/z", b"zz")], zipfile.ZIP_STORED)
write("comment", [("de/MAINUI.locbin", b"\x01\x00\x00\x00k\x00\x01\x00\x00\x00v\x00")], comment=b"build")
write("names", [("source\\web\\index.html", b"<html>"), ("\u00fcber.txt", b"u"), ("../evil", b"e")])
write("empty", [])
