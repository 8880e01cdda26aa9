#!/usr/bin/env bash
# The main job: packages, build, the local testbed, then the app in its phone-sized window.
# The app reaches the testbed through its ordinary server environment: the entry is written to
# build/testbed/env.json and named by KORVEL_TESTBED_ENV (see testbed/README.md).
# Without a display the app runs under Xvfb and a screenshot is saved every few seconds.
# KORVEL_NO_TESTBED=1 runs the app alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
# The release app, as a person meets it, and the testbed's programs beside it.
bash scripts/build.sh release KorvelOvenApp testbed-cloud testbed-ovensim testbed-freeport
app="$root/build/release/bin/KorvelOvenApp"
export KORVEL_TESTBED_BIN=${KORVEL_TESTBED_BIN:-$root/build/release/bin}
# The web engine's sandbox does not run for root, and the app leaves its web pages (user agreement,
# privacy policy, manual) empty rather than let the engine end it. Run as root, as on a fresh
# machine, the engine goes without its sandbox; for any other user it keeps it.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

pids=()
cleanup() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do
        kill -TERM "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "${KORVEL_NO_TESTBED:-0}" != "1" ]; then
    export KORVEL_TESTBED_STATE=${KORVEL_TESTBED_STATE:-$root/build/testbed}
    export KORVEL_TESTBED_ENV="$KORVEL_TESTBED_STATE/env.json"
    mkdir -p "$KORVEL_TESTBED_STATE"
    rm -f "$KORVEL_TESTBED_ENV"
    bash testbed/start.sh > "$KORVEL_TESTBED_STATE/start.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        [ -s "$KORVEL_TESTBED_ENV" ] && break
        kill -0 "${pids[0]}" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$KORVEL_TESTBED_ENV" ]; then
        cat "$KORVEL_TESTBED_STATE/start.log" >&2
        echo "run-app: the testbed did not come up" >&2
        exit 1
    fi
    cat "$KORVEL_TESTBED_STATE/start.log"
    # Without a camera the app films the testbed's picture of the first oven's display, so the
    # scan page can bind it (see the testbed's text above for the other oven and sharing codes).
    if [ -z "${KORVEL_CAMERA:-}" ] && ! compgen -G "/dev/video*" >/dev/null; then
        export KORVEL_CAMERA="$KORVEL_TESTBED_STATE/camera.png"
        echo "run-app: no camera here; the scan page films $KORVEL_CAMERA"
    fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$app" "$@"
    exit $?
fi

shots="$root/build/screenshots"
mkdir -p "$shots"
echo "No display: running the app under Xvfb; screenshots go to $shots"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export DISPLAY=:${KORVEL_XVFB_DISPLAY:-97}
Xvfb "$DISPLAY" -screen 0 480x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$app" "$@" &
appid=$!
pids+=($appid)
( n=0; while kill -0 $appid 2>/dev/null; do sleep 3; n=$((n+1));
    import -window root "$shots/screen-$(printf %03d $n).png" 2>/dev/null || true; done ) &
pids+=($!)
set +e
wait $appid
status=$?
set -e
exit $status
