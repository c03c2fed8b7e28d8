"""Writes the next version of the sample's payload, as a release changes one: from the files of
<payload> (a block payload) into <folder>, with README.txt changed, one file more (docs/new.txt)
and the first file below source/ gone; prints the gone file's path.
  next_version.py <tavs-pack> <payload> <folder>"""
import os
import shutil
import subprocess
import sys

if len(sys.argv) != 4:
    sys.exit(__doc__)
tool, payload, folder = sys.argv[1:]
shutil.rmtree(folder, ignore_errors=True)
subprocess.run([tool, "extract", payload, folder], check=True, stdout=subprocess.DEVNULL)
with open(os.path.join(folder, "README.txt"), "ab") as f:
    f.write(b"\nVersion 1.0.5: the next one.\n")
os.makedirs(os.path.join(folder, "docs"), exist_ok=True)
with open(os.path.join(folder, "docs", "new.txt"), "wb") as f:
    f.write(b"A file the next version brings.\n")
gone = None
for root, dirs, files in sorted(os.walk(os.path.join(folder, "source"))):
    if files:
        gone = os.path.join(root, sorted(files)[0])
        break
if gone is None:
    sys.exit("no file below source/ to take away")
os.remove(gone)
print(os.path.relpath(gone, folder))
