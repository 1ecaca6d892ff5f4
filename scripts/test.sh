#!/usr/bin/env bash
# Builds the native and the cross configuration and runs every test.
#   checks:  no handler for a library error type the Windows runtime no longer throws;
#   native:  unit tests of all portable code (ASan + UBSan), contract tests against the fakes,
#            a short fuzz run of the shortcut parser;
#   Windows: the program's size against its limit, the Win32 layer's tests, contract tests
#            against real windows, and end-to-end tests of Oxmere.exe, all under Wine in a
#            private Xvfb.
# Both builds treat warnings in the program's own code and tests as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
jobs=$(nproc)

scripts/check-handlers.sh

scripts/configure.sh native build/native -DCMAKE_BUILD_TYPE=Debug -DOXMERE_FUZZ=ON -DOXMERE_WERROR=ON >/dev/null
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"
if [ -x build/native/fuzz_shortcut ]; then
  mkdir -p build/native/fuzz-corpus
  build/native/fuzz_shortcut -runs=200000 -max_len=64 build/native/fuzz-corpus >/dev/null 2>&1 \
    || { echo "fuzz_shortcut found a failure"; exit 1; }
  echo "fuzz_shortcut: 200000 runs, no failure"
fi

scripts/configure.sh win64 build/win64 -DCMAKE_BUILD_TYPE=MinSizeRel -DOXMERE_WERROR=ON >/dev/null
cmake --build build/win64 -j"$jobs"
scripts/size-check.sh build/win64
export OXM_OWN_DISPLAY=1
# shellcheck source=wine-env.sh
source scripts/wine-env.sh build/win64
trap oxm_wine_stop EXIT
ctest --test-dir build/win64 --output-on-failure -j1
