#!/usr/bin/env bash
# Configures a build folder for one platform, once, and refuses a folder made for another:
#   scripts/configure.sh native|win64 FOLDER [-DNAME=VALUE ...]
# The first run hands CMake the toolchain (win64) or the compilers (native, clang); later runs
# hand it only the settings given, over the folder's cache, which keeps the toolchain it was
# made with. A folder made for the other platform, or with a compiler other than the one the
# toolchain now names, would silently build the wrong thing: it is refused, with what to do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1 dir=$2
shift 2
toolchain=$root/cmake/mingw-w64-x86_64.cmake
case $kind in
  native) first=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang) ;;
  win64) first=(-DCMAKE_TOOLCHAIN_FILE="$toolchain") ;;
  *) echo "configure.sh: the platform is native or win64, not '$kind'" >&2; exit 2 ;;
esac

cache=$dir/CMakeCache.txt
if [ ! -f "$cache" ]; then
  exec cmake -S "$root" -B "$dir" "${first[@]}" "$@"
fi

refuse() {
  echo "$dir: $1." >&2
  echo "Remove it (rm -rf $dir) and run this again, or build in another folder." >&2
  exit 1
}
made_with=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cache")
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null |
           head -n 1)
case $kind in
  native)
    [ -z "$made_with" ] || refuse "this folder was configured for Windows ($made_with), not for the native build"
    case $compiler in "" | *clang++*) ;; *) refuse "this folder was configured with $compiler, not clang++" ;; esac
    ;;
  win64)
    [ -n "$made_with" ] || refuse "this folder was configured for the native build, not for Windows"
    [ "$made_with" -ef "$toolchain" ] || refuse "this folder was configured with the toolchain file $made_with"
    want=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$toolchain")
    [ -z "$compiler" ] || [ "$compiler" = "$want" ] ||
      refuse "this folder builds with $compiler; the toolchain file now names $want"
    ;;
esac
exec cmake -S "$root" -B "$dir" "$@"
