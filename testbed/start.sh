#!/usr/bin/env bash
# Starts the local testbed on free loopback ports: broker, cloud and oven simulator (the camera
# starts on demand). Waits until each answers, writes the environment entry the app reads, prints
# how to sign in, and stops everything when it exits (Ctrl-C, SIGTERM, or the end of a command).
#
#   testbed/start.sh [--speed F] [-- command args...]
#
# With a command after "--", that command runs once the testbed is up (KORVEL_TESTBED_ENV names the
# entry) and the testbed stops when it ends; otherwise the testbed runs until it is stopped.
# Settings: KORVEL_TESTBED_STATE (state folder, default build/testbed), KORVEL_TESTBED_BIN (the
# testbed programs, default build/debug/bin), KORVEL_TESTBED_SPEED (oven time factor, default 1),
# KORVEL_TESTBED_SESSION_TTL (seconds a session lasts, default 30 days).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
state=${KORVEL_TESTBED_STATE:-$root/build/testbed}
bin=${KORVEL_TESTBED_BIN:-$root/build/debug/bin}
speed=${KORVEL_TESTBED_SPEED:-1}
ttl=${KORVEL_TESTBED_SESSION_TTL:-2592000}
command=()
while [ $# -gt 0 ]; do
    case "$1" in
    --speed) speed=$2; shift 2 ;;
    --) shift; command=("$@"); break ;;
    *) echo "testbed: unknown option $1" >&2; exit 2 ;;
    esac
done

for exe in testbed-cloud testbed-ovensim testbed-freeport; do
    [ -x "$bin/$exe" ] || { echo "testbed: $bin/$exe is missing; build first (scripts/build.sh)" >&2; exit 1; }
done
command -v mosquitto >/dev/null || [ -x /usr/sbin/mosquitto ] || { echo "testbed: mosquitto is not installed" >&2; exit 1; }
PATH=$PATH:/usr/sbin

# The state folder and, in it, the logs, the accounts, keys and the codes that bind the ovens: the
# user's alone. Each is looked at before anything is changed, as the cloud does: a link in its
# place would carry the change (and whatever is written into it) to wherever it points, and another
# account's folder is not this user's to take over. Either is refused. The folder is opened once,
# the opened folder is checked to be the one its name names (not a link's target), and it is made
# private through that handle: a link put in its place after the check changes nothing. Sets the
# variable named by $3, when given, to the opened folder's path (/proc/<pid>/fd/<n>), through which
# the script itself then writes.
#   private_folder <path> <name shown> [<variable>]
private_folder() {
    local path=$1 shown=$2 fd opened named
    if [ -L "$path" ]; then
        echo "testbed: $shown is a link; refusing to use it (remove it or point KORVEL_TESTBED_STATE elsewhere)" >&2
        exit 1
    fi
    if [ -e "$path" ] && { [ ! -d "$path" ] || [ "$(stat -c %u -- "$path")" != "$(id -u)" ]; }; then
        echo "testbed: $shown is not a folder of this user; refusing to use it" >&2
        exit 1
    fi
    mkdir -m 700 -- "$path" 2>/dev/null || true
    if ! { exec {fd}<"$path"; } 2>/dev/null; then
        echo "testbed: $shown could not be opened; refusing to use it" >&2
        exit 1
    fi
    opened=$(stat -L -c '%d:%i:%u:%F' -- "/proc/$$/fd/$fd")
    named=$(stat -c '%d:%i:%u:%F' -- "$path" 2>/dev/null || true)
    if [ "$opened" != "$named" ]; then
        echo "testbed: $shown is a link; refusing to use it (remove it or point KORVEL_TESTBED_STATE elsewhere)" >&2
        exit 1
    fi
    if [ "$opened" != "${opened%:*}:directory" ] || [ "$(cut -d: -f3 <<<"$opened")" != "$(id -u)" ]; then
        echo "testbed: $shown is not a folder of this user; refusing to use it" >&2
        exit 1
    fi
    chmod 700 -- "/proc/$$/fd/$fd"
    [ $# -lt 3 ] || printf -v "$3" '%s' "/proc/$$/fd/$fd"
}
# The state folder by its own name: its parent folder as the system finds it, then the last name.
# A trailing "/", "/." or "//" would make a link standing at that name be followed before anyone
# looks at it; "." and empty names anywhere go, and a ".." before the last name is the system's to
# follow, as for any path. A last name of ".." names the folder only through the one before it,
# which may be a link, and is refused.
#   own_name <path>   (prints the path with every "." and empty name gone, absolute)
own_name() {
    local path=$1 part out= parts=()
    [[ $path == /* ]] || path="$(pwd -P)/$path"
    IFS=/ read -r -d '' -a parts < <(printf '%s\0' "$path")
    for part in "${parts[@]}"; do
        case "$part" in '' | .) ;; *) out+="/$part" ;; esac
    done
    printf '%s\n' "${out:-/}"
}
state=$(own_name "$state")
state_name=${state##*/}
if [ "$state_name" = "" ] || [ "$state_name" = ".." ]; then
    echo "testbed: $state names no folder of its own; refusing to use it (point KORVEL_TESTBED_STATE at the folder itself)" >&2
    exit 1
fi
state_parent=${state%/*}
mkdir -p -- "${state_parent:-/}"
state_parent=$(cd -P -- "${state_parent:-/}" && pwd)
private_folder "${state_parent%/}/$state_name" "$state" state_dir
private_folder "$state_dir/logs" "$state/logs" logs
private_folder "$state_dir/data" "$state/data"
private_folder "$state_dir/qr" "$state/qr"
# A log file of logs/, made anew and opened for writing on a descriptor whose number goes into the
# variable named by $2. Whatever stood at its name goes first: a link there is removed, never
# followed, so its target is neither truncated nor written. The file is then made where nothing
# stands (noclobber): a file or a link to nowhere put there meanwhile stops the start instead.
#   log_file <name> <variable>
log_file() {
    local fd
    rm -f -- "$logs/$1" 2>/dev/null || true
    set -C
    if ! { exec {fd}>"$logs/$1"; } 2>/dev/null; then
        echo "testbed: $state/logs/$1 could not be made anew; refusing to write through what stands there" >&2
        exit 1
    fi
    set +C
    printf -v "$2" '%s' "$fd"
}
run="$state/run"
rm -rf "$run"
mkdir -p "$run"
env_file="$state/env.json"
rm -f "$env_file"

pids=()
stopping=0
cleanup() {
    [ $stopping -eq 1 ] && return
    stopping=1
    rm -f "$env_file"
    # Newest first: the simulator and the cloud say goodbye on the broker before it goes.
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill -TERM "${pids[$i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    bash "$here/camera/camera.sh" stop "$run" || true
    echo "testbed: stopped"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_for() { # what, seconds, test...
    local what=$1 limit=$2; shift 2
    for _ in $(seq $((limit * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    echo "testbed: $what did not come up; see $state/logs" >&2
    exit 1
}
alive() { kill -0 "$1" 2>/dev/null; }

# Broker
broker_port=$("$bin/testbed-freeport")
{ cat "$here/broker/mosquitto.conf"; printf '\nlistener %s 127.0.0.1\n' "$broker_port"; } > "$run/mosquitto.conf"
log_file broker.log log
mosquitto -c "$run/mosquitto.conf" >&"$log" 2>&1 {log}>&- &
pids+=($!)
exec {log}>&-
wait_for "the broker" 10 port_open "$broker_port"

# Cloud
log_file cloud.log log
"$bin/testbed-cloud" --data "$state/data" --static "$here/cloud/static" --ovens "$here/ovensim/ovens.json" \
    --broker-port "$broker_port" --session-ttl "$ttl" --ready-file "$run/cloud-env.json" --qr-dir "$state/qr" \
    >&"$log" 2>&1 {log}>&- &
pids+=($!)
exec {log}>&-
wait_for "the cloud" 20 test -s "$run/cloud-env.json"
cloud_port=$(sed -n 's/.*"serverPort": *\([0-9]*\).*/\1/p' "$run/cloud-env.json")
wait_for "the cloud" 10 port_open "$cloud_port"

# Camera relay: up before any oven streams, so the first viewer does not wait for it. An oven's
# picture starts when the oven is asked to stream and keeps running for later viewers.
camera_port=$("$bin/testbed-freeport")
log_file camera.log log
bash "$here/camera/camera.sh" relay "$camera_port" "$run" >&"$log" 2>&1 {log}>&- ||
    echo "testbed: the camera relay did not start; see $state/logs/camera.log" >&2
exec {log}>&-

# Oven simulator
log_file ovensim.log log
"$bin/testbed-ovensim" --broker-port "$broker_port" --ovens "$here/ovensim/ovens.json" --speed "$speed" \
    --qr-dir "$state/qr" --camera "$here/camera/camera.sh" --camera-port "$camera_port" --run-dir "$run" \
    </dev/null >&"$log" 2>&1 {log}>&- &
pids+=($!)
exec {log}>&-
wait_for "the oven simulator" 10 grep -q "ovensim: connected" "$logs/ovensim.log"

# What a camera would film: the first oven's display, until someone points the link elsewhere.
ovens=($(sed -n 's/^ovensim: oven \([^ ]*\) .*/\1/p' "$logs/ovensim.log"))
camera_file="$state/camera.png"
ln -sfn "qr/${ovens[0]}-screen.png" "$camera_file"
oven_lines=$(for did in "${ovens[@]}"; do printf '    %s  %s\n' "$did" "$state/qr/$did-screen.png"; done)

export KORVEL_TESTBED_ENV=$env_file
cat <<INFO
testbed: up
  cloud        https://127.0.0.1:$cloud_port/app   (certificate $state/data/cert.pem)
  broker       127.0.0.1:$broker_port
  camera       rtmp://127.0.0.1:$camera_port/live/<oven id> (an oven's picture starts when it is asked to stream)
  environment  $env_file
Sign in: enter any phone number of 11 digits starting with 1 and ask for a code; the code is in
  $state/data/outbox.txt  (or https://127.0.0.1:$cloud_port/testbed/outbox?phone=<number>)
Bind an oven: on the start page tap "扫码绑定" and show the camera the oven's display. Pictures of
  the displays (the codes alone, in all three forms, are beside them in $state/qr/):
$oven_lines
  Without a camera the app films the picture named by KORVEL_CAMERA; scripts/run-app.sh sets it to
  $camera_file, which shows ${ovens[0]}. To bind the other oven instead, before tapping "扫码绑定":
    ln -sfn qr/${ovens[1]:-<oven id>}-screen.png $camera_file
Share an oven: the code its sharing page shows is also written as $state/qr/share-<oven id>.png
  (valid 5 minutes). Sign in with another phone number, then before tapping "扫码绑定" (for ${ovens[0]}):
    ln -sfn qr/share-${ovens[0]}.png $camera_file
Control the ovens:  $bin/testbed-ovensim --broker-port $broker_port --send "[oven id] door open|close, food load|remove,
  probe in|out, remote on|off|nopreheat, fault 193..201|clear, overheat oven|probe|clear, upgrade on|off,
  setup on|off, offline, online, unit c|f, speed <factor>"  (prints "ok" or why the line was refused)
INFO
# The entry appears last: whoever waits for it finds the testbed up and this script's own
# helpers (the look-ups above) finished.
mv "$run/cloud-env.json" "$env_file"

if [ ${#command[@]} -gt 0 ]; then
    set +e
    "${command[@]}"
    status=$?
    set -e
    exit $status
fi
# Runs until stopped; a piece that dies takes the testbed down with a note.
while true; do
    for pid in "${pids[@]}"; do
        if ! alive "$pid"; then
            echo "testbed: a piece stopped unexpectedly (pid $pid); see $state/logs" >&2
            exit 1
        fi
    done
    sleep 1 &
    wait $! || true
done
