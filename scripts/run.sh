#!/usr/bin/env bash
# Builds Oxmere.exe and starts it under Wine in a virtual desktop with a taskbar.
# Without a display it starts a virtual one, takes a screenshot and says where it went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
scripts/configure.sh win64 build/win64 -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/win64 -j"$(nproc)" --target Oxmere
OXM_FRESH_PREFIX=0 source scripts/wine-env.sh build/win64
trap oxm_wine_stop EXIT
if [ "${OXM_STARTED_DISPLAY:-0}" = 1 ]; then
  wine build/win64/Oxmere.exe "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 1000); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Qualdrex Pallion"' && break
    sleep 0.01
  done
  sleep 1
  import -window root -crop 1024x768+0+0 +repage build/screenshot.png
  echo "No display here: Oxmere ran on a virtual one; its screenshot is build/screenshot.png"
  kill "$pid" 2>/dev/null || true
else
  wine build/win64/Oxmere.exe "$@"
fi
