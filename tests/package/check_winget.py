"""The three winget manifests scripts/package writes for a product, checked against winget's
published schemas (tests/package/winget-schemas, draft-07, validated with Debian's
python3-jsonschema) and against the product file: identity, names, licence, switches per scope,
the installer's hash and address, and return codes that docs/command-line.md documents.

    failures(folder, product, digest) -> a list of what is wrong (empty when all is well)
"""
import json
import os
import re
import urllib.parse

import jsonschema  # Debian: python3-jsonschema
import yaml  # Debian: python3-yaml

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MANIFEST_VERSION = "1.12.0"
LOCALE = "en-US"
SCHEMAS = {kind: os.path.join(HERE, "winget-schemas", MANIFEST_VERSION, "manifest.%s.%s.json" % (kind, MANIFEST_VERSION))
           for kind in ("version", "defaultLocale", "installer")}


def identifier_part(text):
    kept = "".join(c for c in text if ord(c) > 0x20 and c not in '.\\/:*?"<>|')
    return kept[:32]


def identifier(product):
    return identifier_part(product["PublisherName"]) + "." + identifier_part(product["ProgramName"])


def installer_name(product):
    return "%s-%s-setup.exe" % (product["ProgramName"].replace(" ", "-"), product["AppVersion"])


def manifest_names(product):
    """{kind: file name} of the three manifests."""
    ident = identifier(product)
    return {"version": ident + ".yaml", "defaultLocale": "%s.locale.%s.yaml" % (ident, LOCALE),
            "installer": ident + ".installer.yaml"}


def documented_exit_codes():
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


def schema_failures(kind, manifest):
    """What winget's published schema of that kind finds wrong with the parsed manifest."""
    with open(SCHEMAS[kind], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft7Validator(schema)
    return ["%s manifest: %s (at %s)" % (kind, e.message, "/".join(str(p) for p in e.absolute_path) or "top")
            for e in validator.iter_errors(manifest)]


def failures(folder, product, digest):
    found = []

    def check(condition, message):
        if not condition:
            found.append(message)

    names = manifest_names(product)
    manifests = {}
    for kind, name in names.items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            found.append("no %s manifest %s" % (kind, name))
            continue
        with open(path, encoding="utf-8") as f:
            manifests[kind] = yaml.safe_load(f)
        found.extend(schema_failures(kind, manifests[kind]))
    if len(manifests) < 3:
        return found

    version = product["AppVersion"]
    for kind, manifest in manifests.items():
        for key, value in (("PackageIdentifier", identifier(product)), ("PackageVersion", version),
                           ("ManifestType", kind), ("ManifestVersion", MANIFEST_VERSION)):
            check(manifest.get(key) == value, "%s manifest %s: %r, expected %r" % (kind, key, manifest.get(key), value))
    check(manifests["version"].get("DefaultLocale") == LOCALE, "version manifest DefaultLocale")

    locale = manifests["defaultLocale"]
    expect = {
        "PackageLocale": LOCALE,
        "Publisher": product["PublisherName"],
        "PackageName": product["CompleteName"],
        "License": product["License"],
        "ShortDescription": product["ProgramDescription"] or product["CompleteName"],
    }
    for key, value in expect.items():
        check(locale.get(key) == value, "defaultLocale manifest %s: %r, expected %r" % (key, locale.get(key), value))

    installer = manifests["installer"]
    expect = {
        "InstallerType": "exe",
        "UpgradeBehavior": "install",
        "AppsAndFeaturesEntries": [{
            "DisplayName": product["CompleteName"],
            "Publisher": product["PublisherName"],
            "DisplayVersion": version,
            "ProductCode": product["ProgramName"],
        }],
    }
    for key, value in expect.items():
        check(installer.get(key) == value, "installer manifest %s: %r, expected %r" % (key, installer.get(key), value))
    check(set(installer.get("InstallModes", [])) == {"interactive", "silent", "silentWithProgress"},
          "installer manifest InstallModes: %r" % installer.get("InstallModes"))
    check("UnsupportedArguments" not in installer, "installer manifest UnsupportedArguments")

    entries = {i.get("Scope"): i for i in installer.get("Installers", [])}
    check(sorted(entries) == ["machine", "user"], "installer manifest scopes: %r" % sorted(entries))
    file_name = installer_name(product)
    for scope, custom in (("user", "--user --close-applications"), ("machine", "--alluser --close-applications")):
        entry = entries.get(scope, {})
        check(entry.get("Architecture") == "x64", "%s: Architecture %r" % (scope, entry.get("Architecture")))
        check(entry.get("InstallerSha256") == digest.upper(), "%s: InstallerSha256 is not the installer's" % scope)
        url = str(entry.get("InstallerUrl", ""))
        check(" " not in url and urllib.parse.unquote(url.rsplit("/", 1)[-1]) == file_name,
              "%s: InstallerUrl %r does not name %r without spaces" % (scope, url, file_name))
        switches = entry.get("InstallerSwitches", {})
        check(switches.get("Silent") == "--silent", "%s: Silent %r" % (scope, switches.get("Silent")))
        check(switches.get("SilentWithProgress") == "--start --auto-close", "%s: SilentWithProgress" % scope)
        check(switches.get("InstallLocation") == '--installpath "<INSTALLPATH>"', "%s: InstallLocation" % scope)
        check(switches.get("Log") == '--log "<LOGPATH>"', "%s: Log %r" % (scope, switches.get("Log")))
        check(switches.get("Custom") == custom, "%s: Custom %r" % (scope, switches.get("Custom")))
    check(entries.get("machine", {}).get("ElevationRequirement") == "elevationRequired", "machine: ElevationRequirement")

    codes = installer.get("ExpectedReturnCodes") or []
    documented = documented_exit_codes()
    check(len(codes) > 0, "no ExpectedReturnCodes")
    for entry in codes:
        check(entry.get("InstallerReturnCode") in documented,
              "ExpectedReturnCodes: %r is not in the installer exit codes of docs/command-line.md %r" % (
                  entry, sorted(documented)))
    return found
