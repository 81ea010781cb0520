#!/usr/bin/env python3
"""Signed installers for the tests, made at test time with throwaway OpenPGP keys.

    installer_fixtures.py keygen HOME UID PUBLIC.asc   # a new key in GnuPG home HOME
    installer_fixtures.py appimage --base ELF --out FILE --home HOME [--sig-key KEY.asc] [--unsigned]
    installer_fixtures.py deb --out FILE --home HOME [--unsigned]

An AppImage is a copy of ELF with the sections `.sha256_sig` and `.sig_key`; the signature is an
armoured detached signature of the file's SHA-256 digest (both sections read as zeros) in lower-case
hex, NUL-padded into `.sha256_sig`. A .deb is made by dpkg-deb and signed as debsigs does: a binary
detached signature of debian-binary, control.tar.* and data.tar.* as member `_gpgorigin`."""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import tempfile

SIG_SECTION = 1024
KEY_SECTION = 4096


def gpg(home, *args, data=None):
    return subprocess.run(["gpg", "--homedir", home, "--batch", "--quiet", "--pinentry-mode",
                           "loopback", "--passphrase", ""] + list(args),
                          input=data, check=True, capture_output=True).stdout


def stop_agent(home):
    subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"], capture_output=True)


def keygen(home, uid, public_out):
    os.makedirs(home, mode=0o700, exist_ok=True)
    os.chmod(home, 0o700)
    try:
        gpg(home, "--quick-gen-key", uid, "ed25519", "sign", "never")
        with open(public_out, "wb") as out:
            out.write(gpg(home, "--armor", "--export"))
    finally:
        stop_agent(home)


def sign(home, data, armor):
    # In a copy of the home, with an agent of its own: tests that sign at once never share one.
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "gnupg")
        shutil.copytree(home, copy, ignore=shutil.ignore_patterns("S.*"))
        try:
            return gpg(copy, "--detach-sign", *(["--armor"] if armor else []), data=data)
        finally:
            stop_agent(copy)


def section_offsets(path):
    """{name: (offset, size)} from readelf's section table."""
    table = subprocess.run(["readelf", "-S", "-W", path], check=True, capture_output=True,
                           text=True).stdout
    found = {}
    for line in table.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
        if m:
            found[m.group(1)] = (int(m.group(2), 16), int(m.group(3), 16))
    return found


def patch(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def make_appimage(base, out, home, sig_key=None, unsigned=False):
    with tempfile.TemporaryDirectory() as tmp:
        zeros_sig = os.path.join(tmp, "sig")
        zeros_key = os.path.join(tmp, "key")
        with open(zeros_sig, "wb") as f:
            f.write(b"\0" * SIG_SECTION)
        with open(zeros_key, "wb") as f:
            f.write(b"\0" * KEY_SECTION)
        subprocess.run(["objcopy", "--add-section", ".sha256_sig=" + zeros_sig,
                        "--add-section", ".sig_key=" + zeros_key, base, out], check=True)
    os.chmod(out, 0o755)
    if unsigned:
        return
    # Both sections are still zeros: the digest of the file is the signed text.
    with open(out, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest().encode()
    signature = sign(home, digest, armor=True)
    sections = section_offsets(out)
    patch(out, sections[".sha256_sig"][0], signature)
    if sig_key:
        with open(sig_key, "rb") as f:
            patch(out, sections[".sig_key"][0], f.read())


def make_deb(out, home, unsigned=False):
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        os.makedirs(os.path.join(root, "DEBIAN"))
        os.makedirs(os.path.join(root, "usr", "share", "orvel-probe"))
        with open(os.path.join(root, "DEBIAN", "control"), "w") as f:
            f.write("Package: orvel-probe\nVersion: 1.0\nArchitecture: all\n"
                    "Maintainer: Test <test@orvel.test>\nDescription: test package\n")
        with open(os.path.join(root, "usr", "share", "orvel-probe", "note"), "w") as f:
            f.write("a file of the test package\n")
        subprocess.run(["dpkg-deb", "--root-owner-group", "--build", root, out], check=True,
                       capture_output=True)
        if unsigned:
            return
        members = subprocess.run(["ar", "t", out], check=True, capture_output=True,
                                 text=True).stdout.split()
        signed = b"".join(subprocess.run(["ar", "p", out, m], check=True,
                                         capture_output=True).stdout for m in members)
        with open(os.path.join(tmp, "_gpgorigin"), "wb") as f:
            f.write(sign(home, signed, armor=False))
        subprocess.run(["ar", "q", os.path.abspath(out), "_gpgorigin"], cwd=tmp, check=True)


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    k = sub.add_parser("keygen")
    k.add_argument("home")
    k.add_argument("uid")
    k.add_argument("public")
    a = sub.add_parser("appimage")
    a.add_argument("--base", required=True)
    a.add_argument("--out", required=True)
    a.add_argument("--home", required=True)
    a.add_argument("--sig-key")
    a.add_argument("--unsigned", action="store_true")
    d = sub.add_parser("deb")
    d.add_argument("--out", required=True)
    d.add_argument("--home", required=True)
    d.add_argument("--unsigned", action="store_true")
    args = parser.parse_args()
    if args.what == "keygen":
        keygen(args.home, args.uid, args.public)
    elif args.what == "appimage":
        make_appimage(args.base, args.out, args.home, args.sig_key, args.unsigned)
    else:
        make_deb(args.out, args.home, args.unsigned)


if __name__ == "__main__":
    main()
