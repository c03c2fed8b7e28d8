#!/usr/bin/python3
"""Checks what scripts/package wrote for a product against the product file.

    check_package.py <product.json> <folder> --font <icon font> [--signed]

- the folder holds the installer named after the product and version, its .sha256 and the
  winget installer manifest, and nothing else;
- the .sha256 and the manifest's InstallerSha256 are the installer's hash;
- the manifest, parsed back, says what the product file says (identifier, version, record
  entries, switches per scope), and its return codes are documented in docs/command-line.md's table;
- no text of the sample product is left in the installer or the uninstaller it carries: "Pelinor"
  nowhere, "Tavrin" only where it names the installer itself (its icon font, its manifests, its own
  identity strings).
"""
import argparse
import hashlib
import json
import os
import re
import struct
import sys
import zlib

import yaml  # Debian: python3-yaml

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


def identifier_part(text):
    kept = "".join(c for c in text if ord(c) > 0x20 and c not in '.\\/:*?"<>|')
    return kept[:32]


def readme_exit_codes():
    """The codes of the table under docs/command-line.md's "### Installer exit codes"."""
    with open(os.path.join(ROOT, "docs", "command-line.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("### Installer exit codes", 1)[1]
    codes = set()
    for line in section.splitlines()[1:]:
        if line.startswith("#"):
            break
        m = re.match(r"\|\s*(\d+)\s*\|", line)
        if m:
            codes.add(int(m.group(1)))
    return codes


def with_uninstaller_inflated(data):
    """The installer's bytes with the uninstaller it carries deflated (a one-entry ZIP) put back as
    it is written, so that its texts are seen too."""
    at = data.find(b"PK\x03\x04")
    while at >= 0:
        method, = struct.unpack_from("<H", data, at + 8)
        size, length, name_length, extra_length = struct.unpack_from("<IIHH", data, at + 18)
        if method == 8 and data[at + 30:at + 30 + name_length] == b"Uninstall.exe":
            start = at + 30 + name_length + extra_length
            program = zlib.decompress(data[start:start + size], -15)
            check(len(program) == length, "the uninstaller inflates to %d bytes, not %d" % (len(program), length))
            return data[:start] + program + data[start + size:]
        at = data.find(b"PK\x03\x04", at + 4)
    check(False, "the installer carries no deflated Uninstall.exe")
    return data


def check_strings(installer, font):
    data = with_uninstaller_inflated(open(installer, "rb").read())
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
    version = product["AppVersion"]
    installer_name = "%s-%s-setup.exe" % (product["ProgramName"], version)
    identifier = identifier_part(product["PublisherName"]) + "." + identifier_part(product["ProgramName"])
    manifest_name = identifier + ".installer.yaml"
    check(sorted(os.listdir(args.folder)) == sorted([installer_name, installer_name + ".sha256", manifest_name]),
          "files written: %s" % sorted(os.listdir(args.folder)))

    installer = os.path.join(args.folder, installer_name)
    digest = hashlib.sha256(open(installer, "rb").read()).hexdigest()
    with open(installer + ".sha256", encoding="utf-8") as f:
        check(f.read() == "%s  %s\n" % (digest, installer_name), "the .sha256 file is not the installer's hash")

    with open(os.path.join(args.folder, manifest_name), encoding="utf-8") as f:
        manifest = yaml.safe_load(f)
    expect = {
        "PackageIdentifier": identifier,
        "PackageVersion": version,
        "InstallerType": "exe",
        "UpgradeBehavior": "install",
        "ManifestType": "installer",
        "ManifestVersion": "1.6.0",
        "AppsAndFeaturesEntries": [{
            "DisplayName": product["CompleteName"],
            "Publisher": product["PublisherName"],
            "DisplayVersion": version,
            "ProductCode": product["ProgramName"],
        }],
    }
    for key, value in expect.items():
        check(manifest.get(key) == value, "manifest %s: %r, expected %r" % (key, manifest.get(key), value))
    check(set(manifest.get("InstallModes", [])) == {"interactive", "silent", "silentWithProgress"},
          "manifest InstallModes: %r" % manifest.get("InstallModes"))
    check("UnsupportedArguments" not in manifest, "manifest UnsupportedArguments: %r" % manifest.get("UnsupportedArguments"))

    installers = {i.get("Scope"): i for i in manifest.get("Installers", [])}
    check(sorted(installers) == ["machine", "user"], "manifest scopes: %r" % sorted(installers))
    for scope, custom in (("user", "--user --close-applications"), ("machine", "--alluser --close-applications")):
        entry = installers.get(scope, {})
        check(entry.get("Architecture") == "x64", "%s: Architecture %r" % (scope, entry.get("Architecture")))
        check(entry.get("InstallerSha256") == digest.upper(), "%s: InstallerSha256 is not the installer's" % scope)
        check(str(entry.get("InstallerUrl", "")).endswith("/" + installer_name), "%s: InstallerUrl %r" % (
            scope, entry.get("InstallerUrl")))
        switches = entry.get("InstallerSwitches", {})
        check(switches.get("Silent") == "--silent", "%s: Silent %r" % (scope, switches.get("Silent")))
        check(switches.get("SilentWithProgress") == "--start --auto-close", "%s: SilentWithProgress" % scope)
        check(switches.get("InstallLocation") == '--installpath "<INSTALLPATH>"', "%s: InstallLocation" % scope)
        check(switches.get("Log") == '--log "<LOGPATH>"', "%s: Log %r" % (scope, switches.get("Log")))
        check(switches.get("Custom") == custom, "%s: Custom %r" % (scope, switches.get("Custom")))
    check(installers.get("machine", {}).get("ElevationRequirement") == "elevationRequired",
          "machine: ElevationRequirement")

    codes = manifest.get("ExpectedReturnCodes") or []
    documented = readme_exit_codes()
    check(len(codes) > 0, "no ExpectedReturnCodes")
    for entry in codes:
        check(entry.get("InstallerReturnCode") in documented,
              "ExpectedReturnCodes: %r is not in the installer exit codes of docs/command-line.md %r" % (entry, sorted(documented)))

    check_strings(installer, args.font)

    for line in failures:
        print("check_package: " + line, file=sys.stderr)
    if not failures:
        print("check_package: %s and its manifest agree with %s" % (installer_name, args.product))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
