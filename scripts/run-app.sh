#!/usr/bin/env bash
# The main job: packages, build, then the app in its phone-sized window.
# Without a display the app runs under Xvfb and a screenshot is saved every few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh debug
app="$root/build/debug/bin/KorvelOvenApp"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shots="$root/build/screenshots"
mkdir -p "$shots"
echo "No display: running the app under Xvfb; screenshots go to $shots"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export DISPLAY=:${KORVEL_XVFB_DISPLAY:-97}
Xvfb "$DISPLAY" -screen 0 480x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$app" "$@" &
appid=$!
( n=0; while kill -0 $appid 2>/dev/null; do sleep 3; n=$((n+1));
    import -window root "$shots/screen-$(printf %03d $n).png" 2>/dev/null || true; done ) &
wait $appid
