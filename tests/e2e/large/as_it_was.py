"""Writes a payload folder whose files the installer must install as they are:
    as_it_was.py <folder>
  <folder>/asitwas/
    readme.txt                modified 2001-02-03 04:05:06.1234567 UTC
    read-only.txt             modified 2010-06-07 08:09:10.0000001, no write permission
    hidden.txt                modified 1999-12-31 23:59:58.9999999, hidden (user.DOSATTRIB)
    both.txt                  read-only and hidden
    link-to-readme.txt        a symbolic link to readme.txt: installed as readme.txt's copy
    empty/                    an empty folder, modified 2005-05-05 05:05:05
    nested/deeper/            an empty folder below a folder that holds nothing else
    hidden-folder/inner.txt   a hidden folder, modified 2004-04-04 04:04:04, with a file
The times are those tests/e2e/as_it_was_test.cpp expects; the folder is made anew each time.
"""
import os
import shutil
import sys

NS = 1_000_000_000
root = os.path.join(sys.argv[1], "asitwas")
shutil.rmtree(sys.argv[1], ignore_errors=True)
os.makedirs(root)


def path(name):
    return os.path.join(root, name)


def write(name, text, seconds, hundreds_of_ns, read_only=False, hidden=False):
    with open(path(name), "w", encoding="utf-8") as f:
        f.write(text)
    if hidden:
        os.setxattr(path(name), "user.DOSATTRIB", b"0x2")
    stamp(name, seconds, hundreds_of_ns)
    if read_only:
        os.chmod(path(name), 0o444)


def stamp(name, seconds, hundreds_of_ns=0):
    os.utime(path(name), ns=(seconds * NS, seconds * NS + hundreds_of_ns * 100), follow_symlinks=False)


write("readme.txt", "Installed as it was.\n", 981173106, 1234567)
write("read-only.txt", "Not to be written.\n", 1275898150, 1, read_only=True)
write("hidden.txt", "Not to be seen.\n", 946684798, 9999999, hidden=True)
write("both.txt", "Neither.\n", 1000000000, 0, read_only=True, hidden=True)
os.symlink("readme.txt", path("link-to-readme.txt"))
os.makedirs(path("empty"))
stamp("empty", 1115269505)
os.makedirs(path("nested/deeper"))
os.makedirs(path("hidden-folder"))
write("hidden-folder/inner.txt", "Inside.\n", 1081051444, 0)
os.setxattr(path("hidden-folder"), "user.DOSATTRIB", b"0x2")
stamp("hidden-folder", 1081051444)
