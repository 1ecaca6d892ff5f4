# Sourced: prepares Wine for the build folder given as $1.
#   - a display: the caller's, or with OXM_OWN_DISPLAY=1 (or none set) a fresh Xvfb found
#     through -displayfd, so test runs never collide with another X server;
#   - a fresh 64-bit prefix inside the build folder, with a virtual desktop that has a
#     taskbar and a notification area;
#   - a persistent wineserver, so each Wine process starts in well under a second.
# oxm_wine_stop kills what was started here.
oxm_build=$(cd "$1" && pwd)
oxm_wdir=$oxm_build/wine
mkdir -p "$oxm_wdir"
export WINEPREFIX=$oxm_wdir/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
oxm_xvfb_pid=
if [ -z "${DISPLAY:-}" ] || [ "${OXM_OWN_DISPLAY:-0}" = 1 ]; then
  rm -f "$oxm_wdir/display"
  Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$oxm_wdir/display" >/dev/null 2>&1 &
  oxm_xvfb_pid=$!
  for _ in $(seq 1 500); do [ -s "$oxm_wdir/display" ] && break; sleep 0.01; done
  export DISPLAY=":$(tr -d '[:space:]' < "$oxm_wdir/display")"
  export OXM_STARTED_DISPLAY=1
fi
if [ "${OXM_FRESH_PREFIX:-1}" = 1 ] && [ -d "$WINEPREFIX" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1 </dev/null
  if [ -n "${OXM_LOGPIXELS:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$OXM_LOGPIXELS" /f >/dev/null 2>&1 </dev/null
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
# Wine here does not look in its own font folder: give the prefix Tahoma (the layout's font)
# and Marlett (the caption buttons). Bold Tahoma is left to Wine to embolden, as the packaged
# bold face renders like the regular one.
for f in tahoma.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$f" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/$f" ] &&
    cp "/usr/share/wine/fonts/$f" "$WINEPREFIX/drive_c/windows/Fonts/"
done
wineserver -p </dev/null >/dev/null 2>&1
# The first Wine program of a server starts its helper processes (services, explorer), which
# inherit its stdio and outlive it: start them here with null stdio, or a caller that reads a
# test program's output through a pipe (ctest's test discovery) waits until it times out.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
oxm_wine_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$oxm_xvfb_pid" ] && kill "$oxm_xvfb_pid" 2>/dev/null || true
}
