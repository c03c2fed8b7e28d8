#!/usr/bin/python3
"""Checks what scripts/package wrote for a product against the product file.

    check_package.py <product.json> <folder> --font <icon font> [--signed]

- the folder holds the installer named after the product and version (no spaces), its .sha256
  and winget's three manifests, and nothing else;
- the .sha256 and the manifests' InstallerSha256 are the installer's hash;
- each manifest is valid against winget's published schema and says what the product file says
  (check_winget.py);
- no text of the sample product is left in the installer or the uninstaller it carries: "Pelinor"
  nowhere, "Tavrin" only where it names the installer itself (its icon font, its manifests, its own
  identity strings).
"""
import argparse
import hashlib
import json
import lzma
import os
import re
import struct
import sys

import check_winget

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The installer's own identity: the tool's, the same for every product.
TOOL_TEXTS = [
    "Tavrin Software Installer",
    "https://www.tavrinsoft.com/installer/docs",
    "Copyright (c) 2026 Tavrin Software. All rights reserved.",
    "tavrinsoft\\installer\\",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def with_uninstaller_decoded(data):
    """The installer's bytes with the uninstaller it carries (a one-file block payload, LZMA2
    behind the x86 filter: src/pack/PackFormat.h) put back as it is written, so that its texts are
    seen too."""
    at = data.find(b"TAVSPACK")
    while at >= 0:
        table_size, = struct.unpack_from("<Q", data, at + 16)
        table = data[at + 64:at + 64 + table_size]
        if len(table) == table_size and table_size >= 24:
            blocks, folders, files = struct.unpack_from("<QQQ", table, 0)
            record = 24 + 32 * blocks
            if (blocks, folders, files) == (1, 0, 1) and len(table) >= record + 72:
                name_size, = struct.unpack_from("<I", table, record)
                if table[record + 72:record + 72 + name_size] == b"Uninstall.exe":
                    codec, filt, _, parameter, packed, decoded, _, _ = struct.unpack_from("<BBHIQQII", table, 24)
                    check(codec == 1 and filt == 1, "the uninstaller is not LZMA2 behind the x86 filter")
                    filters = [{"id": lzma.FILTER_X86}] if filt == 1 else []
                    filters.append({"id": lzma.FILTER_LZMA2, "dict_size": parameter})
                    start = at + 64 + table_size
                    program = lzma.decompress(data[start:start + packed], format=lzma.FORMAT_RAW, filters=filters)
                    check(len(program) == decoded, "the uninstaller decodes to %d bytes, not %d" % (len(program), decoded))
                    check(hashlib.sha256(program).digest() == table[record + 40:record + 72],
                          "the uninstaller does not match its SHA-256")
                    return data[:start] + program + data[start + packed:]
        at = data.find(b"TAVSPACK", at + 8)
    check(False, "the installer carries no compressed Uninstall.exe")
    return data


def check_strings(installer, font):
    data = with_uninstaller_decoded(open(installer, "rb").read())
    tool_blobs = [open(font, "rb").read()]
    for name in ("installer.manifest", "uninstaller.manifest"):
        tool_blobs.append(open(os.path.join(ROOT, "resources", "manifest", name), "rb").read())
    for text in TOOL_TEXTS:
        tool_blobs.append(text.encode("utf-16-le"))
    for blob in tool_blobs:
        check(blob in data, "the installer does not carry %r... as expected" % blob[:40])
        data = data.replace(blob, b"")
    for word in ("pelinor", "tavrin"):
        for encoding in ("ascii", "utf-16-le", "utf-16-be"):
            found = re.search(re.escape(word.encode(encoding)), data, re.IGNORECASE)
            check(not found, "%s holds %r (%s) at %s: %r" % (
                installer, word, encoding, found and found.start(), found and data[found.start() - 40:found.end() + 40]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("product")
    parser.add_argument("folder")
    parser.add_argument("--font", required=True)
    args = parser.parse_args()

    with open(args.product, encoding="utf-8") as f:
        product = json.load(f)
    installer_name = check_winget.installer_name(product)
    manifests = sorted(check_winget.manifest_names(product).values())
    check(sorted(os.listdir(args.folder)) == sorted([installer_name, installer_name + ".sha256"] + manifests),
          "files written: %s" % sorted(os.listdir(args.folder)))

    installer = os.path.join(args.folder, installer_name)
    digest = hashlib.sha256(open(installer, "rb").read()).hexdigest()
    with open(installer + ".sha256", encoding="utf-8") as f:
        check(f.read() == "%s  %s\n" % (digest, installer_name), "the .sha256 file is not the installer's hash")
    failures.extend(check_winget.failures(args.folder, product, digest))

    check_strings(installer, args.font)

    for line in failures:
        print("check_package: " + line, file=sys.stderr)
    if not failures:
        print("check_package: %s and its manifests agree with %s" % (installer_name, args.product))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
