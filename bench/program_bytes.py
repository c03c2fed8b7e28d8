#!/usr/bin/env python3
"""Where a Windows program's bytes come from, by section and by what put them there.

  bench/program_bytes.py <program.exe> <link map> [<resource.rc>...]

Sections: `objdump -h` of the program (sizes in bytes, in memory; the file rounds each up to
0x1000). By origin: the input sections of a GNU ld map (`-Wl,-Map`) summed per library: ours
(one row per module), libstdc++/libsupc++, libgcc, liblzma, libzstd, zlib, the mingw-w64 run-time
(libmingwex, winpthreads, libmingw32, libmsvcrt) and the delay-load stubs. Resources: each file
an .rc line names, with its size; the .rsrc section is their sum plus the resource directory.
"""
import collections
import os
import re
import subprocess
import sys

SECTIONS = [".text", ".rdata", ".data", ".pdata", ".xdata", ".rsrc"]


def origin(path):
    lib, _, member = path.strip().partition("(")
    base = os.path.basename(lib)
    if "libstdc++" in base or "libsupc++" in base:
        return "libstdc++"
    if base.startswith("libgcc"):
        return "libgcc"
    named = {"liblzma.a": "liblzma", "libzstd.a": "libzstd", "libz.a": "zlib", "libpthread.a": "winpthreads",
             "libmingwex.a": "libmingwex", "libmingw32.a": "libmingw32", "libmsvcrt.a": "libmsvcrt"}
    if base in named:
        return named[base]
    if base.startswith("libtavs_"):
        return "ours: " + base[len("libtavs_"):-2]
    if base == "objects.a" or base.endswith(".obj") or "/CMakeFiles/" in lib:
        return "ours: main, configuration, resources"
    if "_delay" in base:
        return "delay-load stubs"
    return "other: " + base


def by_origin(map_file):
    sizes = collections.defaultdict(int)
    out = None
    lines = open(map_file, encoding="utf-8", errors="replace").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    i = start
    while i < len(lines):
        line = lines[i]
        m = re.match(r"^(\.[\w$.]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
        if m:
            out = m.group(1)
        # An input section: its name alone on a line and its address, size and file on the next,
        # or all on one line.
        m = re.match(r"^ (\S+)\s*$", line)
        n = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", lines[i + 1]) if m and i + 1 < len(lines) else None
        if n:
            sizes[(out, origin(n.group(2)))] += int(n.group(1), 16)
            i += 2
            continue
        m = re.match(r"^ \S+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m and out:
            sizes[(out, origin(m.group(2)))] += int(m.group(1), 16)
        i += 1
    return sizes


def main():
    program, map_file, rc_files = sys.argv[1], sys.argv[2], sys.argv[3:]
    print(f"{program}: {os.path.getsize(program):,} bytes in the file\n")
    print("| section | bytes |\n|---|---|")
    for line in subprocess.run(["x86_64-w64-mingw32-objdump", "-h", program], stdout=subprocess.PIPE,
                               text=True, check=True).stdout.splitlines():
        p = line.split()
        if len(p) >= 7 and p[1].startswith("."):
            print(f"| {p[1]} | {int(p[2], 16):,} |")
    sizes = by_origin(map_file)
    origins = sorted({o for _, o in sizes}, key=lambda o: -sum(sizes[(s, o)] for s in SECTIONS))
    print("\n| from | " + " | ".join(SECTIONS) + " | total |\n" + "|---" * (len(SECTIONS) + 2) + "|")
    for o in origins:
        total = sum(sizes[(s, o)] for s in SECTIONS)
        if total >= 512:
            print(f"| {o} | " + " | ".join(f"{sizes[(s, o)]:,}" for s in SECTIONS) + f" | {total:,} |")
    if rc_files:
        print("\n| resource | file | bytes |\n|---|---|---|")
        for rc in rc_files:
            for line in open(rc, encoding="utf-8"):
                m = re.match(r'^(\S+)\s+(\S+)\s+"([^"]+)"', line)
                if m and os.path.exists(m.group(3)):
                    print(f"| {m.group(1)} {m.group(2)} | {os.path.basename(m.group(3))} | {os.path.getsize(m.group(3)):,} |")


main()
