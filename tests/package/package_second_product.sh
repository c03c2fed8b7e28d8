#!/usr/bin/env bash
# Packages the second product (tests/package/second) with scripts/package, as a publisher would,
# for the whole-program tests that install it under Wine:
#   <build>/bin/second/v1   version 3.2.1.4071, signed with a throwaway certificate made here
#   <build>/bin/second/v2   version 3.3.0.12 from a changed copy of the payload, unsigned
#   <build>/bin/second/signed-uninstaller.exe   the signed uninstaller that v1 embeds
# and checks what came out: a broken product and a wrong certificate password are refused with
# their lines and build nothing, both signed programs verify and keep their run bits and the
# unsigned ones carry no signature, the manifests and hashes agree
# with the product files, no text of the sample product is left in the installers, both programs
# carry the product's own icon while the sample's keep the default, and packaging the same product
# again, from a copy in another folder and in another build folder, gives the same bytes.
#   package_second_product.sh <Windows build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath "$1")
work="$build/package-test"
out="$build/bin/second"
tree="$build/package-test-build"  # kept between runs: a later run rebuilds only what changed
font="$build/resources/SegoeIcons.ttf"
rm -rf "$work" "$out"
mkdir -p "$work" "$out"

fail() {
  echo "package_second_product: $*" >&2
  exit 1
}

# A copy of the product file beside its own files, with some values changed and paths made absolute.
variant() {  # <out.json> <payload folder> <python statements on p>
  /usr/bin/python3 "$here/variant.py" "$here/second" "$@"
}

echo "== a broken product file is refused before anything is built"
mkdir -p "$work/broken"
rm -rf "$tree/out"
variant "$work/broken/product.json" "$here/second/payload" 'p["AppVersion"] = "3.2.x.4071"'
if "$root/scripts/package" "$work/broken/product.json" --out "$out/broken" --build-dir "$tree" 2>"$work/broken/stderr"; then
  fail "the broken product was packaged"
fi
expected="$work/broken/product.json: AppVersion: \"3.2.x.4071\" is not a version a.b.c.d (four numbers from 0 to 65535)"
[[ "$(head -n 1 "$work/broken/stderr")" == "$expected" ]] || fail "refused with: $(cat "$work/broken/stderr")"
[[ ! -e "$out/broken" && ! -e "$tree/out" ]] || fail "a refused product left files behind"

echo "== version 1, signed with a throwaway certificate"
cert="$work/cert"
mkdir -p "$cert"
(umask 077 && openssl rand -hex 24 >"$cert/password.txt")
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$cert/key.pem" -out "$cert/cert.pem" -days 2 \
  -subj "/CN=Maelstrom Works Test Signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/cert.pfx" -passout "file:$cert/password.txt"

echo "== a wrong certificate password is refused before anything is built"
echo "not the password" >"$cert/wrong.txt"
status=0
"$root/scripts/package" "$here/second/product.json" --out "$out/wrong" --sign "$cert/cert.pfx" \
  --password-file "$cert/wrong.txt" --build-dir "$work/wrong-tree" 2>"$work/wrong.stderr" || status=$?
expected="package: the password in $cert/wrong.txt does not open $cert/cert.pfx (a wrong password, or not a PKCS#12 certificate)"
((status == 2)) || fail "a wrong password ended with $status, not 2"
[[ "$(cat "$work/wrong.stderr")" == "$expected" ]] || fail "a wrong password was refused with: $(cat "$work/wrong.stderr")"
[[ ! -e "$work/wrong-tree" && ! -e "$out/wrong" ]] || fail "a wrong password built something"
"$root/scripts/package" "$here/second/product.json" --out "$out/v1" --sign "$cert/cert.pfx" \
  --password-file "$cert/password.txt" --build-dir "$tree"
v1="$out/v1/Orvane-3.2.1.4071-setup.exe"
for f in "$v1" "$tree/signed/TavsUninstaller.exe"; do
  [[ -x "$f" ]] || fail "the signed $f lost its run bit: $(stat -c %A "$f")"
done
/usr/bin/python3 "$here/check_package.py" "$here/second/product.json" "$out/v1" --font "$font"
# The uninstaller that the installer embeds: the whole-program test compares the one it writes.
cp "$tree/signed/TavsUninstaller.exe" "$out/signed-uninstaller.exe"
for f in "$v1" "$out/signed-uninstaller.exe"; do
  osslsigncode verify -CAfile "$cert/cert.pem" -in "$f" >"$work/verify.log" 2>&1 ||
    fail "$f does not verify: $(tail -n 5 "$work/verify.log")"
done
cmp -s "$tree/signed/TavsUninstaller.exe" "$tree/bin/TavsUninstaller.exe" && fail "the embedded uninstaller is not signed"
/usr/bin/python3 "$here/check_icon.py" "$here/second/icon.ico" "$v1" "$out/signed-uninstaller.exe"
/usr/bin/python3 "$here/check_icon.py" "$root/resources/art/icon.ico" "$build/bin/TavsInstaller.exe" \
  "$build/bin/TavsUninstaller.exe"

echo "== version 2 from a changed payload, unsigned"
mkdir -p "$work/v2"
cp -r "$here/second/payload" "$work/v2/payload"
rm "$work/v2/payload/docs/guides/advanced/deep/nested/chapter-7.txt"
printf 'New in 3.3.\n' >"$work/v2/payload/docs/What is new in 3.3.txt"
printf 'Stand-in for the Orvane program, version 3.3.\n' >"$work/v2/payload/bin/Orvane.exe"
variant "$work/v2/product.json" "$work/v2/payload" 'p["AppVersion"] = "3.3.0.12"'
"$root/scripts/package" "$work/v2/product.json" --out "$out/v2" --build-dir "$tree"
v2="$out/v2/Orvane-3.3.0.12-setup.exe"
[[ -x "$v2" ]] || fail "the installer has no run bit: $(stat -c %A "$v2")"
/usr/bin/python3 "$here/check_package.py" "$work/v2/product.json" "$out/v2" --font "$font"
for f in "$v2" "$tree/bin/TavsUninstaller.exe"; do
  if osslsigncode verify -CAfile "$cert/cert.pem" -in "$f" >/dev/null 2>&1; then fail "$f is signed without --sign"; fi
done
/usr/bin/python3 "$here/check_icon.py" "$here/second/icon.ico" "$v2" "$tree/bin/TavsUninstaller.exe"
echo "== the same product gives the same bytes when built in another folder, of another name, later"
# The product's files copied as they are (times too) into a folder of another name, and its own
# build in another, kept between runs like the first; the project's builds are shared.
elsewhere="$work/copied elsewhere"
mkdir -p "$elsewhere"
cp -a "$work/v2/payload" "$elsewhere/the payload"
variant "$elsewhere/product.json" "$elsewhere/the payload" 'p["AppVersion"] = "3.3.0.12"'
rm -f "$tree-elsewhere/bin/"*.exe
sleep 1
"$root/scripts/package" "$elsewhere/product.json" --out "$out/v2-elsewhere" --build-dir "$tree-elsewhere"
cmp "$v2" "$out/v2-elsewhere/Orvane-3.3.0.12-setup.exe" || fail "the product built in another folder gave other bytes"
cmp "$out/v2/Orvane-3.3.0.12-setup.exe.sha256" "$out/v2-elsewhere/Orvane-3.3.0.12-setup.exe.sha256"
rm -rf "$out/v2-elsewhere"
echo "package_second_product: both versions packaged and checked"
