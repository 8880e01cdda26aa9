#!/usr/bin/env bash
# The oven camera. The testbed starts the relay with itself; the oven simulator runs `start` when
# an oven is asked to stream:
#   camera.sh relay <rtmp-port> <run-dir>         starts nginx (once)
#   camera.sh start <rtmp-port> <did> <run-dir>   starts nginx (once) and the oven's test picture,
#                                                 then prints the stream address
#   camera.sh publish <rtmp-url>                  sends the test picture to the address (in the
#                                                 foreground: the caller owns the process)
#   camera.sh stop <run-dir>                      stops every stream and nginx
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PATH=$PATH:/usr/sbin:/usr/local/sbin
cmd=${1:-}

stop_pidfile() {
    local f=$1
    [ -f "$f" ] || return 0
    local pid
    pid=$(cat "$f" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$f"
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

check_port() {
    if ! [[ "$1" =~ ^[0-9]+$ ]]; then
        echo "camera: bad port" >&2
        exit 2
    fi
}

start_relay() { # port run
    local port=$1 run=$2
    mkdir -p "$run"
    port_open "$port" && return 0
    local module=/usr/lib/nginx/modules/ngx_rtmp_module.so
    sed -e "s|@PORT@|$port|g" -e "s|@RUN@|$run|g" -e "s|@MODULE@|$module|g" "$here/nginx.conf.in" > "$run/nginx.conf"
    nginx -p "$run" -c "$run/nginx.conf" -e "$run/nginx-error.log" </dev/null >>"$run/nginx.log" 2>&1 &
    echo $! > "$run/nginx.pid.start"
    for _ in $(seq 50); do port_open "$port" && break; sleep 0.1; done
}

# A generated test picture with a running frame counter, small and cheap to encode, sent as a
# camera sends: a key frame every second (15 frames at 15 a second), so a viewer who joins waits
# at most a second for a picture it can decode.
publish() { # url
    exec ffmpeg -nostdin -loglevel error -re -f lavfi -i "testsrc=size=640x360:rate=15" \
        -c:v libx264 -preset ultrafast -tune zerolatency -g 15 -keyint_min 15 -pix_fmt yuv420p \
        -f flv "$1"
}

case "$cmd" in
relay)
    check_port "${2:-}"
    start_relay "$2" "$3/camera"
    ;;
publish)
    if ! [[ "${2:-}" =~ ^rtmp://127\.0\.0\.1:[0-9]+/live/[A-Za-z0-9_-]+$ ]]; then
        echo "camera: bad stream address" >&2
        exit 2
    fi
    publish "$2"
    ;;
start)
    port=$2 did=$3 run=$4/camera
    # The oven id becomes a path segment and a file name: only plain characters pass.
    if ! [[ "$did" =~ ^[A-Za-z0-9_-]+$ ]]; then
        echo "camera: bad oven id or port" >&2
        exit 2
    fi
    check_port "$port"
    start_relay "$port" "$run"
    url="rtmp://127.0.0.1:$port/live/$did"
    pidfile="$run/ffmpeg-$did.pid"
    if ! { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }; then
        # Once started the picture keeps being sent, so a later viewer finds it running. The
        # address is handed out at once: the relay holds a viewer who comes before the picture
        # until it does, and the picture's first frame is a key frame.
        (publish "$url") </dev/null >>"$run/ffmpeg-$did.log" 2>&1 &
        echo $! > "$pidfile"
    fi
    echo "$url"
    ;;
stop)
    run=$2/camera
    [ -d "$run" ] || exit 0
    for f in "$run"/ffmpeg-*.pid; do [ -e "$f" ] && stop_pidfile "$f"; done
    stop_pidfile "$run/nginx.pid.start"
    stop_pidfile "$run/nginx.pid"
    ;;
*)
    echo "usage: camera.sh relay <port> <run-dir> | start <port> <did> <run-dir> | publish <url> | stop <run-dir>" >&2
    exit 2
    ;;
esac
