#!/usr/bin/env python3
"""Checks the release packing of a built Oxmere.exe, as a user and the package managers meet it.

  check_release.py --build BUILD_DIR --source SOURCE_DIR [--dist DIST_DIR]

Without --dist it packs BUILD_DIR's program twice with scripts/package.py (the second time from
a copy with another file time, into another folder) and requires the same bytes; with --dist it
checks what scripts/release.sh wrote. Then:
  - the .sha256 file, the winget installer manifest and the Scoop manifest name the archive's
    SHA-256, and the manifests' required fields are there;
  - the archive holds the program, the licence and the read-me, and its program is the build's;
  - under Wine (the caller's WINEPREFIX and display), the archive is unpacked into a fresh folder
    and the program started from there by the end-to-end test that waits for its tray icon and
    ends it with "Exit Program".
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def sha256_of(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def load_yaml(path):
    import yaml  # python3-yaml
    return yaml.safe_load(path.read_text(encoding="utf-8"))


def require(doc, keys, where):
    for key in keys:
        value = doc.get(key) if isinstance(doc, dict) else None
        check(value not in (None, "", []), "{}: {} missing".format(where, key))


def pack(script_dir, build, source, out, epoch):
    cmd = [sys.executable, str(script_dir / "package.py"), "--build", str(build), "--source", str(source),
           "--url", "https://example.invalid/oxmere/releases", "--out", str(out), "--epoch", str(epoch),
           "--placeholder-url"]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def check_refuses_placeholder(script_dir, build, source):
    """Without --placeholder-url, an example address is refused, said so, and nothing written."""
    out = Path(tempfile.mkdtemp(prefix="oxmere-refused-"))
    try:
        for url in ("https://example.org/oxmere/releases", "http://downloads.example.com/oxmere"):
            cmd = [sys.executable, str(script_dir / "package.py"), "--build", str(build), "--source",
                   str(source), "--url", url, "--out", str(out / "dist")]
            run = subprocess.run(cmd, capture_output=True, text=True)
            check(run.returncode != 0 and "example address" in run.stderr and "ARCHIVE_BASE_URL" in run.stderr,
                  "package.py refuses {} and says why (status {}, {!r})".format(url, run.returncode, run.stderr))
            check(not (out / "dist").exists(), "nothing written for {}".format(url))
    finally:
        shutil.rmtree(out, ignore_errors=True)


def check_dist(dist, build, source):
    archives = sorted(dist.glob("Oxmere-*-x64.zip"))
    if not check(len(archives) == 1, "one archive in {} (found {})".format(dist, len(archives))):
        return None
    archive = archives[0]
    version = archive.name[len("Oxmere-"):-len("-x64.zip")]
    sha = sha256_of(archive)

    sums = (dist / (archive.name + ".sha256")).read_text(encoding="utf-8").split()
    check(sums == [sha, archive.name], ".sha256 file names the archive's hash and name")

    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
        for info in z.infolist():
            mode = 0o100755 if info.filename == "Oxmere.exe" else 0o100644
            check(info.create_system == 3 and info.external_attr >> 16 == mode,
                  "{}: Unix mode {:o} (found system {}, mode {:o})".format(
                      info.filename, mode, info.create_system, info.external_attr >> 16))
        check(names == ["LICENSE.txt", "Oxmere.exe", "README.txt"], "archive entries: {}".format(names))
        if "Oxmere.exe" in names and build is not None:
            check(z.read("Oxmere.exe") == (build / "Oxmere.exe").read_bytes(),
                  "archive's Oxmere.exe is the built program")
        if "LICENSE.txt" in names:
            licence = z.read("LICENSE.txt").decode("utf-8")
            check(licence.startswith("MIT License") and "Copyright (c) 2026 Qualdrex" in licence,
                  "archive's licence is the MIT licence of Qualdrex")
            check(licence.replace("\r\n", "\n") == (source / "LICENSE").read_text(encoding="utf-8"),
                  "archive's licence is LICENSE")
        if "README.txt" in names:
            check(z.read("README.txt").startswith("Oxmere {}\r\n".format(version).encode()),
                  "read-me starts with the program's name and version")
            readme = z.read("README.txt").decode("utf-8")
            # Every feature, briefly, and the title the user meets Oxmere's windows by.
            for topic in ('"Qualdrex Pallion"', "F4", "F3", "F2", "Show the window hidden last",
                          "dialogs", "Show/Hide Task Bar", "Hotkey Setting", "Advanced",
                          "More", "minimise button", "hide rules", "Pick window...", "/startMin",
                          "/hide", "/run", "/list", "/exit", "administrator"):
                check(topic in readme, "read-me covers {}".format(topic))

    winget_dir = dist / "winget" / "manifests" / "q" / "Qualdrex" / "Oxmere" / version
    base = "Qualdrex.Oxmere"
    try:
        v = load_yaml(winget_dir / (base + ".yaml"))
        loc = load_yaml(winget_dir / (base + ".locale.en-US.yaml"))
        inst = load_yaml(winget_dir / (base + ".installer.yaml"))
    except (OSError, ImportError) as e:
        check(False, "winget manifests readable: {}".format(e))
    else:
        common = ["PackageIdentifier", "PackageVersion", "ManifestType", "ManifestVersion"]
        require(v, common + ["DefaultLocale"], "winget version manifest")
        require(loc, common + ["PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"],
                "winget defaultLocale manifest")
        require(inst, common + ["Installers", "InstallerType", "NestedInstallerType", "NestedInstallerFiles"],
                "winget installer manifest")
        for doc, kind in ((v, "version"), (loc, "defaultLocale"), (inst, "installer")):
            check(doc.get("PackageIdentifier") == base, "winget {}: PackageIdentifier".format(kind))
            check(str(doc.get("PackageVersion")) == version, "winget {}: PackageVersion".format(kind))
            check(doc.get("ManifestType") == kind, "winget {}: ManifestType".format(kind))
            check(doc.get("ManifestVersion") == "1.6.0", "winget {}: ManifestVersion".format(kind))
        check(v.get("DefaultLocale") == loc.get("PackageLocale"), "winget: default locale has a manifest")
        check(inst.get("InstallerType") == "zip" and inst.get("NestedInstallerType") == "portable",
              "winget: a zip holding a portable program")
        check([f.get("RelativeFilePath") for f in inst.get("NestedInstallerFiles") or []] == ["Oxmere.exe"],
              "winget: the nested program is Oxmere.exe")
        installers = inst.get("Installers") or []
        check(len(installers) == 1, "winget: one installer")
        for i in installers:
            require(i, ["Architecture", "InstallerUrl", "InstallerSha256"], "winget installer entry")
            check(i.get("Architecture") == "x64", "winget installer: x64")
            check(str(i.get("InstallerUrl", "")).endswith("/" + archive.name), "winget installer: URL names the archive")
            check(str(i.get("InstallerSha256", "")).lower() == sha, "winget installer: SHA-256 is the archive's")

    scoop = json.loads((dist / "oxmere.json").read_text(encoding="utf-8"))
    require(scoop, ["version", "description", "homepage", "license", "url", "hash", "bin", "checkver", "autoupdate"],
            "Scoop manifest")
    check(scoop.get("version") == version, "Scoop: version")
    check(scoop.get("hash") == sha, "Scoop: hash is the archive's")
    check(str(scoop.get("url", "")).endswith("/" + archive.name), "Scoop: URL names the archive")
    check(scoop.get("bin") == "Oxmere.exe", "Scoop: bin")
    check(scoop.get("license") == "MIT", "Scoop: license")
    auto_url = str((scoop.get("autoupdate") or {}).get("url", ""))
    check(auto_url.replace("$version", version) == scoop.get("url"), "Scoop: autoupdate URL gives this URL")
    script = (scoop.get("uninstaller") or {}).get("script", "")
    script = " ".join(script) if isinstance(script, list) else str(script)
    check("Remove-ItemProperty" in script and "CurrentVersion\\Run" in script and "'Qualdrex Pallion'" in script,
          "Scoop: the uninstaller removes the start-with-Windows value")
    return archive


def run_unpacked(archive, build):
    e2e = build / "e2e_tests.exe"
    if not check(e2e.exists(), "{} built".format(e2e)):
        return
    folder = Path(tempfile.mkdtemp(prefix="oxmere-unpacked-"))
    try:
        with zipfile.ZipFile(archive) as z:
            z.extractall(folder)
        program = folder / "Oxmere.exe"
        win_path = subprocess.run(["winepath", "-w", str(program)], check=True, capture_output=True,
                                  text=True, stdin=subprocess.DEVNULL).stdout.strip()
        env = dict(os.environ, OXM_UNPACKED_PROGRAM=win_path)
        test = "ReleaseArchive.UnpackedProgramRunsFromItsFolderAndExitsFromItsTrayMenu"
        run = subprocess.run(["wine", str(e2e), "--gtest_filter=" + test], env=env, capture_output=True,
                             text=True, errors="replace", stdin=subprocess.DEVNULL, timeout=240)
        print(run.stdout, end="")
        out = run.stdout
        check(run.returncode == 0 and "[  PASSED  ] 1 test" in out and "SKIPPED" not in out,
              "the unpacked program runs, shows its tray icon and ends from \"Exit Program\"")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, type=Path)
    ap.add_argument("--source", required=True, type=Path)
    ap.add_argument("--dist", type=Path)
    ap.add_argument("--no-wine", action="store_true", help="leave out starting the unpacked program")
    args = ap.parse_args()
    build, source = args.build.resolve(), args.source.resolve()
    script_dir = Path(__file__).resolve().parent

    if args.dist:
        archive = check_dist(args.dist, build, source)
    else:
        work = Path(tempfile.mkdtemp(prefix="oxmere-pack-"))
        try:
            epoch = 1700000000
            pack(script_dir, build, source, work / "one", epoch)
            # The second packing reads a program copy with another file time, from another
            # build folder: neither may show in the archive.
            other = work / "other-build"
            (other / "generated").mkdir(parents=True)
            for f in ("Oxmere.exe", "CMakeCache.txt", "generated/Version.h"):
                shutil.copy(build / f, other / f)
            os.utime(other / "Oxmere.exe", (0, 86400 * 400))
            pack(script_dir, other, source, work / "two", epoch)
            one, two = sorted((work / "one").rglob("*")), sorted((work / "two").rglob("*"))
            check([p.relative_to(work / "one") for p in one] == [p.relative_to(work / "two") for p in two],
                  "two packings write the same files")
            for a, b in zip(one, two):
                if a.is_file():
                    check(a.read_bytes() == b.read_bytes(), "two packings: {} identical".format(a.name))
            archive = check_dist(work / "one", build, source)
            check_refuses_placeholder(script_dir, build, source)
            if archive and not args.no_wine:
                run_unpacked(archive, build)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    if args.dist and archive and not args.no_wine:
        run_unpacked(archive, build)

    if failures:
        print("{} check(s) failed".format(len(failures)))
        return 1
    print("release packing: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
