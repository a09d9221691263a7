# Sourced by the scripts: when there is no display, start a private Xvfb and
# stop it again when the calling script exits.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { TOBRIN_XVFB_DISPLAY=$n; break; }
  done
  Xvfb ":$TOBRIN_XVFB_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  TOBRIN_XVFB_PID=$!
  trap 'kill "$TOBRIN_XVFB_PID" 2>/dev/null || true' EXIT
  export DISPLAY=":$TOBRIN_XVFB_DISPLAY"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
