#!/usr/bin/env bash
# Takes the README's screenshots of Oxmere under Wine, each in a private X server and a fresh
# prefix: at 96 DPI and at 192 DPI (200 %), written to docs/screenshots/ as main-hotkeys,
# main-advanced, main-more, rule-dialog, tray-menu, about and finder, with the suffix -192 for the second set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
build=${OXM_SHOTS_BUILD:-build/shots}
out=docs/screenshots
mkdir -p "$build" "$out"

scripts/configure.sh win64 "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$build" -j"$(nproc)" --target Oxmere
x86_64-w64-mingw32-g++-win32 -municode -static -O1 -DUNICODE -D_UNICODE -DWINVER=0x0A00 -D_WIN32_WINNT=0x0A00 \
  -Isrc -o "$build/shothelper.exe" scripts/shots/ShotHelper.cpp -luser32 -lcomctl32
exe=$(cd "$build" && pwd)/Oxmere.exe
helper=$(cd "$build" && pwd)/shothelper.exe

# Crops the screen to "x y w h" and writes it once two shots in a row agree, so nothing is
# caught half drawn.
shoot() {
  local name=$1 x y w h previous='' current
  read -r x y w h <<<"$2"
  for _ in $(seq 1 100); do
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$build/shot.png"
    current=$(convert "$build/shot.png" rgb:- | md5sum)
    [ "$current" = "$previous" ] && break
    previous=$current
    sleep 0.05
  done
  cp "$build/shot.png" "$out/$name.png"
  echo "$out/$name.png: ${w}x${h}"
}

shots_at() {
  local dpi=$1 suffix=$2
  (
    export OXM_OWN_DISPLAY=1 OXM_LOGPIXELS=$dpi
    mkdir -p "$build/dpi$dpi"
    # shellcheck source=wine-env.sh
    source scripts/wine-env.sh "$build/dpi$dpi"
    trap oxm_wine_stop EXIT
    h() { wine "$helper" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
    # Other programs' windows for the menu to list: one to be hidden, one left visible.
    wine notepad </dev/null >/dev/null 2>&1 &
    wine regedit </dev/null >/dev/null 2>&1 &
    h shown "Untitled - Notepad"
    h shown "Registry Editor"
    # Two hide rules for the page "More", for programs that are not open.
    wine reg add 'HKCU\Software\Qualdrex\oxmere\Rules\1' /v Program /d calc.exe /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Qualdrex\oxmere\Rules\1' /v Action /t REG_DWORD /d 1 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Qualdrex\oxmere\Rules\2' /v Title /d 'Private' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Qualdrex\oxmere\Rules\2' /v When /t REG_DWORD /d 2 /f >/dev/null 2>&1
    # The finder's key, which has none by default.
    wine reg add 'HKCU\Software\Qualdrex\oxmere' /v keyFind /d F7 /f >/dev/null 2>&1
    wine "$exe" </dev/null >/dev/null 2>&1 &
    main=$(h main)
    shoot "main-hotkeys$suffix" "$main"
    shoot "main-advanced$suffix" "$(h page 1)"
    shoot "main-more$suffix" "$(h page 2)"
    shoot "rule-dialog$suffix" "$(h rule)"
    h close
    # Away from the hotkey editors, which take Oxmere's own keys as typed ones.
    h page 1 >/dev/null
    h hide "Untitled - Notepad"
    shoot "tray-menu$suffix" "$(h menu)"
    h close
    shoot "about$suffix" "$(h about)"
    h close
    shoot "finder$suffix" "$(h finder)"
    h close
  )
}

shots_at 96 ""
shots_at 192 "-192"
