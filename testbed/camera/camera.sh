#!/usr/bin/env bash
# The oven camera on demand. The oven simulator runs it when an oven is asked to stream:
#   camera.sh start <rtmp-port> <did> <run-dir>   starts nginx (once) and the oven's test picture,
#                                                 then prints the stream address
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

case "$cmd" in
start)
    port=$2 did=$3 run=$4/camera
    mkdir -p "$run"
    # The oven id becomes a path segment and a file name: only plain characters pass.
    if ! [[ "$did" =~ ^[A-Za-z0-9_-]+$ ]] || ! [[ "$port" =~ ^[0-9]+$ ]]; then
        echo "camera: bad oven id or port" >&2
        exit 2
    fi
    if ! port_open "$port"; then
        module=/usr/lib/nginx/modules/ngx_rtmp_module.so
        sed -e "s|@PORT@|$port|g" -e "s|@RUN@|$run|g" -e "s|@MODULE@|$module|g" "$here/nginx.conf.in" > "$run/nginx.conf"
        nginx -p "$run" -c "$run/nginx.conf" -e "$run/nginx-error.log" </dev/null >>"$run/nginx.log" 2>&1 &
        echo $! > "$run/nginx.pid.start"
        for _ in $(seq 50); do port_open "$port" && break; sleep 0.1; done
    fi
    url="rtmp://127.0.0.1:$port/live/$did"
    pidfile="$run/ffmpeg-$did.pid"
    if ! { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }; then
        # A generated test picture with a running frame counter, small and cheap to encode.
        ffmpeg -nostdin -loglevel error -re -f lavfi -i "testsrc=size=640x360:rate=15" \
            -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -pix_fmt yuv420p -f flv "$url" \
            </dev/null >>"$run/ffmpeg-$did.log" 2>&1 &
        echo $! > "$pidfile"
        sleep 1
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
    echo "usage: camera.sh start <port> <did> <run-dir> | stop <run-dir>" >&2
    exit 2
    ;;
esac
