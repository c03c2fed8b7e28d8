#!/usr/bin/python3
"""tavs-product's three winget manifests, validated against winget's published schemas and read
back against the product file (tests/package/check_winget.py): for the sample product, and for one
whose names have spaces and letters beyond ASCII, whose description is empty and whose support
link is no web address. The package test checks the same on what scripts/package writes.

    winget_manifests_test.py <tavs-product>
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "package"))
import check_winget  # noqa: E402

TOOL = None


def write_manifests(product_file, folder, add=()):
    """Runs tavs-product manifest for a stand-in installer; gives the product and its hash."""
    with open(product_file, encoding="utf-8") as f:
        product = json.load(f)
    installer = os.path.join(folder, check_winget.installer_name(product))
    with open(installer, "wb") as f:
        f.write(b"MZ stand-in installer")
    digest = hashlib.sha256(b"MZ stand-in installer").hexdigest()
    with open(installer + ".sha256", "w") as f:
        f.write("%s  %s\n" % (digest, os.path.basename(installer)))
    out = os.path.join(folder, "out")
    os.makedirs(out)
    args = [TOOL, "manifest", product_file, installer, installer + ".sha256", out]
    for entry in add:
        args += ["--add", entry]
    subprocess.run(args, check=True, capture_output=True, text=True)
    return product, out, digest


class WingetManifests(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tavs-winget-")

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_the_sample_product(self):
        product, out, digest = write_manifests(os.path.join(ROOT, "app", "product.json"), self.work,
                                               add=("PelinorDesktop.exe", "icon.ico"))
        self.assertEqual(sorted(os.listdir(out)), sorted(check_winget.manifest_names(product).values()))
        self.assertEqual(check_winget.failures(out, product, digest), [])

    def second_product(self, change):
        """The second product's file beside its own folder, changed."""
        src = os.path.join(ROOT, "tests", "package", "second")
        with open(os.path.join(src, "product.json"), encoding="utf-8") as f:
            p = json.load(f)
        for key in ("Payload", "Logo", "Icon"):
            p[key] = os.path.join(src, p[key])
        for r in p["ResourceMap"]:
            r["file"] = os.path.join(src, r["file"])
        p.update(change)
        path = os.path.join(self.work, "product.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(p, f, ensure_ascii=False)
        return path

    def test_names_with_spaces_and_beyond_ascii_an_empty_description_and_a_mail_link(self):
        product_file = self.second_product({
            "ProgramName": "Orvane Notes",
            "CompleteName": "Orvane Notes Studio \u2014 \u00c9dition \u65e5\u672c",
            "PublisherName": "Maelstr\u00f6m \"Works\" Ltd",
            "ProgramDescription": "",
            "SupportLink": "mailto:help@example.org",
        })
        product, out, digest = write_manifests(product_file, self.work)
        self.assertEqual(check_winget.failures(out, product, digest), [])
        with open(os.path.join(out, check_winget.manifest_names(product)["installer"]), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("https://example.invalid/Orvane-Notes-3.2.1.4071-setup.exe", text)
        with open(os.path.join(out, check_winget.manifest_names(product)["defaultLocale"]), encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("mailto:", text, "winget takes only web addresses")
        self.assertIn("PackageUrl: \"https://orvane.example.org/\"", text)

    def test_the_schemas_find_a_manifest_without_its_license(self):
        product, out, digest = write_manifests(self.second_product({}), self.work)
        locale = os.path.join(out, check_winget.manifest_names(product)["defaultLocale"])
        with open(locale, encoding="utf-8") as f:
            lines = [line for line in f if not line.startswith("License:")]
        with open(locale, "w", encoding="utf-8") as f:
            f.writelines(lines)
        found = check_winget.failures(out, product, digest)
        self.assertIn("defaultLocale manifest: 'License' is a required property (at top)", found)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
