#!/usr/bin/python3
"""Checks that no program names a folder of the machine that built it.

    check_no_build_paths.py <source folder> <build folder> <program>...

A path in a program makes the same commit build differently in another folder. Each program, and
the <program>.debug beside it where the build strips (its debug link carries that file's CRC),
must hold neither
folder as UTF-8 or UTF-16LE text, nor in the form tools make symbol names of (every character
that is not a letter or digit an underscore: /tmp/a/x becomes _tmp_a_x).
"""
import os
import re
import sys


def forms(folder):
    """{description: bytes} of the ways a folder's path can show up in a file."""
    found = {}
    for path in {folder.rstrip("/"), os.path.realpath(folder)}:
        found[f"{path!r}"] = path.encode()
        found[f"{path!r} as UTF-16LE"] = path.encode("utf-16-le")
        mangled = re.sub(r"[^A-Za-z0-9]", "_", path)
        found[f"{mangled!r} (the symbol form of {path!r})"] = mangled.encode()
    return found


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, build, programs = argv[1], argv[2], argv[3:]
    files = programs + [p + ".debug" for p in programs if os.path.exists(p + ".debug")]
    needles = {}
    for folder in (source, build):
        needles.update(forms(folder))
    faults = 0
    for name in files:
        with open(name, "rb") as f:
            data = f.read()
        for description, needle in needles.items():
            at = data.find(needle)
            if at >= 0:
                count = data.count(needle)
                print(f"{name}: holds {description} {count} time(s), first at offset {at:#x}")
                faults += 1
    if faults:
        return 1
    print(f"{len(files)} files hold no path of {source} or {build}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
