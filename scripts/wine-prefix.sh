# Sourced by the Windows test and bench scripts: a fresh Wine prefix in a temporary
# folder, made once per run (it takes seconds), and Wine's own log silenced. Wine
# draws the window captions itself (no window manager runs on the test displays),
# with a Hangul font linked in for the Korean texts.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no installer dialogs for .NET or HTML
TOBRIN_WINE_DIR=$(mktemp -d /tmp/tobrin-wine-XXXXXX)
export WINEPREFIX="$TOBRIN_WINE_DIR/prefix"
# A home of our own: Wine's ALSA reads its configuration from here.
export HOME="$TOBRIN_WINE_DIR/home"
mkdir -p "$HOME" "$WINEPREFIX"
wineserver -p  # one server for the prefix's creation and set-up
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d "NanumGothic.ttf,NanumGothic" /f >/dev/null 2>&1
done
# The server keeps the registry in memory: stopped, it writes it out for the copies.
wineserver -k || true
wineserver -w || true
# A copy of the prefix for one user, at once: hard links, and the registry files, which
# a server rewrites, copied whole. Programs in one prefix share one desktop.
tobrin_wine_clone() {
  cp -al "$WINEPREFIX" "$1"
  for reg in "$WINEPREFIX"/*.reg; do cp --remove-destination "$reg" "$1/"; done
}
tobrin_wine_cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${TOBRIN_WINE_XVFB:-}" ] && kill "$TOBRIN_WINE_XVFB" 2>/dev/null || true
  rm -rf "$TOBRIN_WINE_DIR"
}
# An X server of the run's own, stopped by the cleanup: it picks a free display itself,
# so stages started together never clash.
tobrin_wine_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$TOBRIN_WINE_DIR/display" \
    >/dev/null 2>&1 &
  TOBRIN_WINE_XVFB=$!
  for _ in $(seq 1 100); do [ -s "$TOBRIN_WINE_DIR/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$TOBRIN_WINE_DIR/display")"
}
