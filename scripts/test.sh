#!/usr/bin/env bash
# Builds the native and the cross configuration and runs every test.
#   checks:  no handler for a library error type the Windows runtime no longer throws;
#   native:  unit tests of all portable code (ASan + UBSan), contract tests against the fakes,
#            short fuzz runs of the shortcut parser and of the command record's decoder;
#   Windows: the program's size against its limit, the Win32 layer's tests, contract tests
#            against real windows, and end-to-end tests of Oxmere.exe, all under Wine in a
#            private Xvfb.
# Both builds treat warnings in the program's own code and tests as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
jobs=$(nproc)
# Anything that embeds a time takes the commit's, as in scripts/release.sh.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH

scripts/check-handlers.sh
scripts/check-format.sh

scripts/configure.sh native build/native -DCMAKE_BUILD_TYPE=Debug -DOXMERE_FUZZ=ON -DOXMERE_WERROR=ON >/dev/null
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"
if [ -x build/native/fuzz_shortcut ]; then
  mkdir -p build/native/fuzz-corpus
  build/native/fuzz_shortcut -runs=200000 -max_len=64 build/native/fuzz-corpus >/dev/null 2>&1 \
    || { echo "fuzz_shortcut found a failure"; exit 1; }
  echo "fuzz_shortcut: 200000 runs, no failure"
fi
if [ -x build/native/fuzz_command_record ]; then
  mkdir -p build/native/fuzz-corpus-record
  build/native/fuzz_command_record -runs=200000 -max_len=256 build/native/fuzz-corpus-record >/dev/null 2>&1 \
    || { echo "fuzz_command_record found a failure"; exit 1; }
  echo "fuzz_command_record: 200000 runs, no failure"
fi

scripts/configure.sh win64 build/win64 -DCMAKE_BUILD_TYPE=MinSizeRel -DOXMERE_WERROR=ON >/dev/null
cmake --build build/win64 -j"$jobs"
scripts/size-check.sh build/win64
export OXM_OWN_DISPLAY=1
# shellcheck source=wine-env.sh
source scripts/wine-env.sh build/win64
trap oxm_wine_stop EXIT
ctest --test-dir build/win64 --output-on-failure -j1

# Reproducible program: the Oxmere target built again, later, from a copy of the source in
# other folders, must give the same bytes as build/win64's.
repro=$(mktemp -d "${TMPDIR:-/tmp}/oxmere-repro.XXXXXX")
trap 'oxm_wine_stop; rm -rf "$repro"' EXIT
git ls-files -co --exclude-standard -z | tar -cf - --null --ignore-failed-read -T - 2>/dev/null | (mkdir -p "$repro/source-copy" && tar -xf - -C "$repro/source-copy")
cmake -S "$repro/source-copy" -B "$repro/second-build" -DCMAKE_TOOLCHAIN_FILE="$repro/source-copy/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$repro/second-build" --target Oxmere -j"$jobs" >/dev/null
if cmp build/win64/Oxmere.exe "$repro/second-build/Oxmere.exe"; then
  echo "Oxmere.exe: two builds in different folders are byte-identical"
else
  echo "Oxmere.exe differs between two builds of the same source (not reproducible)"
  exit 1
fi
