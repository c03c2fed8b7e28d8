"""Copies a ZIP archive with every entry stored (no deflate), names, times and order kept: for an
archive that travels inside a stronger compression (cmake/Product.cmake, the installer's packed
resources), where deflated entries would only stand in that compression's way.
  stored_zip.py <in.zip> <out.zip>
"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_STORED) as target:
    for entry in source.infolist():
        stored = zipfile.ZipInfo(entry.filename, entry.date_time)
        stored.external_attr = entry.external_attr
        stored.create_system = entry.create_system
        target.writestr(stored, source.read(entry), zipfile.ZIP_STORED)
