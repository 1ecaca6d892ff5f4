#!/usr/bin/env bash
# Builds the native and the cross configuration and runs every test.
#   native:  unit tests of all portable code (ASan + UBSan), contract tests against the fakes,
#            short fuzz runs of the shortcut parser and of the command record's decoder;
#   Windows: the Win32 layer's tests, contract tests against real windows, and end-to-end
#            tests of Oxmere.exe, all under Wine in a private Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DOXMERE_FUZZ=ON >/dev/null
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

cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/win64 -j"$jobs"
export OXM_OWN_DISPLAY=1
# shellcheck source=wine-env.sh
source scripts/wine-env.sh build/win64
trap oxm_wine_stop EXIT
ctest --test-dir build/win64 --output-on-failure -j1
