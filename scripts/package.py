#!/usr/bin/env python3
"""Packs a built Oxmere.exe for release: the archive, its SHA-256, and the winget and Scoop
manifests that point to it.

Everything written is a function of the inputs only (no clock, no folder names, sorted entries,
fixed times), so packing the same program twice gives the same bytes.

  package.py --build BUILD_DIR --source SOURCE_DIR --url BASE_URL --out DIST_DIR [--epoch N]
             [--placeholder-url]

BASE_URL must be where the archive will really be published: an example address (example.org,
.com, .net, .invalid) is refused, and nothing is written, unless --placeholder-url says it is
meant (the tests pack with one).

BUILD_DIR is a configured and built Windows build (Oxmere.exe, generated/Version.h,
CMakeCache.txt); the version, the maker and the notice come from its Version.h, which CMake
makes from project(VERSION) and cmake/Version.h.in.
"""
import argparse
import hashlib
import json
import re
import sys
import time
import zipfile
from pathlib import Path
from urllib.parse import urlparse

PACKAGE_ID = "Qualdrex.Oxmere"
MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
DESCRIPTION = "Hides other programs' windows, to the notification area or out of sight, and shows them again."


def read_version_header(path):
    text = path.read_text(encoding="utf-8")
    values = dict(re.findall(r'^#define (OXMERE_\w+) "?(.*?)"?$', text, re.M))
    version = "{}.{}.{}".format(values["OXMERE_VERSION_MAJOR"], values["OXMERE_VERSION_MINOR"],
                                values["OXMERE_VERSION_PATCH"])
    return {
        "version": version,
        "company": values["OXMERE_COMPANY_NAME"],
        "copyright": values["OXMERE_COPYRIGHT_TEXT"],
    }


def read_cache_value(build, name):
    for line in (build / "CMakeCache.txt").read_text(encoding="utf-8").splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    return ""


# The value that "Automatically start with windows startup" writes, named after the program's
# windows' title.
RUN_KEY = r"HKCU:\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_VALUE = "Qualdrex Pallion"


def is_placeholder(url):
    host = (urlparse(url).hostname or "").lower()
    return any(host == d or host.endswith("." + d)
               for d in ("example.org", "example.com", "example.net", "invalid"))


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def write_zip(path, files, epoch):
    # Zip times are local times from 1980 on, to two seconds; the commit's time in UTC is the
    # one every packer agrees on.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            # Unix modes, whatever system packs it, so unzip makes the files readable by all
            # and the program executable.
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, files[name], compresslevel=9)


def yaml_text(schema, lines):
    head = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.{}.{}.schema.json\n\n".format(
        schema, MANIFEST_VERSION)
    return head + "\n".join(lines) + "\n"


def q(value):
    # YAML double-quoted scalar; JSON's escaping is a subset of YAML's.
    return json.dumps(value, ensure_ascii=False)


def winget_manifests(meta, url, sha256, homepage):
    common = ["PackageIdentifier: " + PACKAGE_ID, "PackageVersion: " + q(meta["version"])]
    version = yaml_text("version", common + [
        "DefaultLocale: " + LOCALE,
        "ManifestType: version",
        "ManifestVersion: " + MANIFEST_VERSION,
    ])
    locale = yaml_text("defaultLocale", common + [
        "PackageLocale: " + LOCALE,
        "Publisher: " + q(meta["company"]),
        "PackageName: Oxmere",
        "PackageUrl: " + q(homepage),
        "License: MIT",
        "Copyright: " + q(meta["copyright"]),
        "ShortDescription: " + q(DESCRIPTION),
        "Moniker: oxmere",
        "Tags:",
        "  - tray",
        "  - windows",
        "  - hide",
        "ManifestType: defaultLocale",
        "ManifestVersion: " + MANIFEST_VERSION,
    ])
    installer = yaml_text("installer", common + [
        "InstallerType: zip",
        "NestedInstallerType: portable",
        "NestedInstallerFiles:",
        "  - RelativeFilePath: Oxmere.exe",
        "    PortableCommandAlias: oxmere",
        "MinimumOSVersion: 10.0.0.0",
        "Installers:",
        "  - Architecture: x64",
        "    InstallerUrl: " + q(url),
        "    InstallerSha256: " + sha256.upper(),
        "ManifestType: installer",
        "ManifestVersion: " + MANIFEST_VERSION,
    ])
    return {
        PACKAGE_ID + ".yaml": version,
        PACKAGE_ID + ".locale." + LOCALE + ".yaml": locale,
        PACKAGE_ID + ".installer.yaml": installer,
    }


def scoop_manifest(meta, base_url, url, sha256, homepage):
    return {
        "version": meta["version"],
        "description": DESCRIPTION,
        "homepage": homepage,
        "license": "MIT",
        "url": url,
        "hash": sha256,
        "bin": "Oxmere.exe",
        "shortcuts": [["Oxmere.exe", "Oxmere"]],
        # Scoop removes the files; the start-with-Windows value would go on naming a program
        # that is gone.
        "uninstaller": {
            "script": "Remove-ItemProperty -Path '{}' -Name '{}' -ErrorAction SilentlyContinue".format(
                RUN_KEY, RUN_VALUE),
        },
        "checkver": {"url": base_url + "/", "regex": r"Oxmere-([\d.]+)-x64\.zip"},
        "autoupdate": {
            "url": base_url + "/Oxmere-$version-x64.zip",
            "hash": {"url": "$url.sha256"},
        },
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, type=Path)
    ap.add_argument("--source", required=True, type=Path)
    ap.add_argument("--url", required=True, help="where the archive will be published (a folder URL)")
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("--epoch", type=int, default=0, help="time of the archive's entries (the commit's time)")
    ap.add_argument("--placeholder-url", action="store_true",
                    help="the URL is an example address on purpose (a test's packing)")
    args = ap.parse_args()
    if is_placeholder(args.url) and not args.placeholder_url:
        print("package.py: {} is an example address, not where the archive is published; the "
              "manifests would point nowhere. Set ARCHIVE_BASE_URL in scripts/release.sh (or pass "
              "--url) to the real address; nothing was written.".format(args.url), file=sys.stderr)
        return 2

    meta = read_version_header(args.build / "generated" / "Version.h")
    homepage = read_cache_value(args.build, "OXMERE_HELP_PAGE")
    base_url = args.url.rstrip("/")
    name = "Oxmere-{}-x64.zip".format(meta["version"])
    url = base_url + "/" + name

    readme = "Oxmere {}\n{}\n\n".format(meta["version"], meta["copyright"]).encode() + \
        (args.source / "res" / "ReadMe.txt").read_bytes()
    files = {
        "Oxmere.exe": (args.build / "Oxmere.exe").read_bytes(),
        "LICENSE.txt": crlf((args.source / "LICENSE").read_bytes()),
        "README.txt": crlf(readme),
    }

    args.out.mkdir(parents=True, exist_ok=True)
    archive = args.out / name
    write_zip(archive, files, args.epoch)
    sha256 = hashlib.sha256(archive.read_bytes()).hexdigest()
    (args.out / (name + ".sha256")).write_text("{}  {}\n".format(sha256, name), encoding="utf-8")

    # The layout of the winget-pkgs repository, ready to copy into a pull request.
    winget = args.out / "winget" / "manifests" / "q" / "Qualdrex" / "Oxmere" / meta["version"]
    winget.mkdir(parents=True, exist_ok=True)
    for file_name, text in winget_manifests(meta, url, sha256, homepage).items():
        (winget / file_name).write_text(text, encoding="utf-8")

    scoop = scoop_manifest(meta, base_url, url, sha256, homepage)
    (args.out / "oxmere.json").write_text(json.dumps(scoop, indent=4) + "\n", encoding="utf-8")

    print("{}  {}".format(sha256, archive))
    return 0


if __name__ == "__main__":
    sys.exit(main())
