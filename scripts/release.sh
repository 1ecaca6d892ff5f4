#!/usr/bin/env bash
# Builds the release of the commit checked out (HEAD) from a clean copy of it and writes into
# dist/: Oxmere-<version>-x64.zip (the program, its licence and a read-me), its .sha256, the
# winget manifests (dist/winget/manifests/q/Qualdrex/Oxmere/<version>/) and the Scoop manifest
# (dist/oxmere.json). Uncommitted changes are not in the release. It refuses to run while
# ARCHIVE_BASE_URL below is an example address, unless given --placeholder-url.
#
# The program is reproducible: the same commit gives the same Oxmere.exe and the same archive
# wherever and whenever it is built.

# Where the archives are published: the manifests point to <this>/Oxmere-<version>-x64.zip.
ARCHIVE_BASE_URL="https://example.org/oxmere/releases"

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The manifests name the archive's address: an example one would send every user nowhere.
# --placeholder-url packs with it all the same (to try the script out).
placeholder=()
case ${1:-} in
  --placeholder-url) placeholder=(--placeholder-url) ;;
  "") ;;
  *) echo "usage: scripts/release.sh [--placeholder-url]" >&2; exit 2 ;;
esac
case $ARCHIVE_BASE_URL in
  *://example.org/* | *://example.com/* | *://example.net/*)
    if [ ${#placeholder[@]} -eq 0 ]; then
      echo "release.sh: ARCHIVE_BASE_URL is still the example address $ARCHIVE_BASE_URL;" >&2
      echo "set it at the top of scripts/release.sh to where the archives are published." >&2
      echo "(scripts/release.sh --placeholder-url writes the release with it all the same.)" >&2
      exit 1
    fi ;;
esac
dist=$root/dist
scripts/deps.sh

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are left out; releasing commit $commit"
fi
# Anything that embeds a time takes the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH

work=$(mktemp -d "${TMPDIR:-/tmp}/oxmere-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
git archive --format=tar "$commit" | (mkdir -p "$work/src" && tar -xf - -C "$work/src")

cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$work/build" --target Oxmere -j"$(nproc)"

rm -rf "$dist"
python3 "$work/src/scripts/package.py" --build "$work/build" --source "$work/src" \
        --url "$ARCHIVE_BASE_URL" --out "$dist" --epoch "$SOURCE_DATE_EPOCH" "${placeholder[@]}"
python3 "$work/src/scripts/check_release.py" --build "$work/build" --source "$work/src" --dist "$dist" --no-wine
echo "release of $commit in $dist:"
(cd "$dist" && find . -type f | sort)
