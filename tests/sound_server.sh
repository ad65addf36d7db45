#!/usr/bin/env bash
# A private PulseAudio with one null sink, so that what the tests play never reaches the
# speakers. Everything it uses lives in DIR: its home and runtime folders, its socket
# (DIR/native), its log (DIR/pulseaudio.log) and a client.conf for the programs under test.
#   tests/sound_server.sh start DIR [WATCH_PID]
#       starts the server, a low-latency reader on the sink's monitor (an idle null sink
#       works in 2 s blocks, which delays the start of a new stream by up to 2 s) and a
#       watchdog that stops both once WATCH_PID is gone (default: the caller, e.g. ctest),
#       so that nothing is left running however the run ends. Returns once it answers.
#   tests/sound_server.sh stop DIR
#       stops what start started, by the ids it wrote down, and removes DIR.
# Clients: PULSE_SERVER=unix:DIR/native PULSE_CLIENTCONFIG=DIR/client.conf, and
# XDG_RUNTIME_DIR=DIR/client so that they look into no runtime folder of the desktop.
set -euo pipefail

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1 dir=$2
sink=torvaki

# Removes what start puts in DIR, and nothing else.
clear() {
    rm -rf "$dir/run" "$dir/client" "$dir/home" "$dir/config" "$dir/native" "$dir/cookie" \
        "$dir/client.conf" "$dir/pids" "$dir/pulseaudio.log" "$dir/reader.log"
}

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }
# The same, but a process that has ended and is waiting for its parent counts as gone.
running() { alive "$1" && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

stop() {
    [ -f "$dir/pids" ] || { clear; rmdir "$dir" 2>/dev/null || true; return 0; }
    local pulse="" reader="" watchdog=""
    # shellcheck disable=SC1091
    . "$dir/pids"
    alive "$watchdog" && kill "$watchdog" 2>/dev/null || true
    alive "$reader" && kill "$reader" 2>/dev/null || true
    if alive "$pulse"; then
        kill "$pulse" 2>/dev/null || true
        for _ in $(seq 50); do alive "$pulse" || break; sleep 0.1; done
        if alive "$pulse"; then
            echo "sound server: pid $pulse ignored SIGTERM; killing it" >&2
            kill -KILL "$pulse" 2>/dev/null || true
        fi
    fi
    clear
    rmdir "$dir" 2>/dev/null || true
    echo "sound server: stopped (pid ${pulse:-?})"
}

start() {
    local watch=${1:-$PPID}
    for tool in pulseaudio parec pactl; do
        command -v "$tool" >/dev/null || {
            echo "sound server: '$tool' is not installed (Debian packages: pulseaudio pulseaudio-utils)" >&2
            exit 1
        }
    done
    # A server left behind by a run that ended without its cleanup.
    [ -f "$dir/pids" ] && stop >/dev/null
    local socket=$dir/native
    if [ ${#socket} -gt 100 ]; then
        echo "sound server: socket path too long for a unix socket: $socket" >&2
        exit 1
    fi
    # PULSE_SERVER is a list of servers separated by spaces, and the server's module
    # arguments are too: a socket path with one can be neither served nor reached.
    if [[ $socket =~ [[:space:]] ]]; then
        echo "sound server: the socket path has a space in it, which PULSE_SERVER cannot" \
             "carry: '$socket'; give a folder without one (e.g. under /tmp)" >&2
        exit 1
    fi
    mkdir -p "$dir"
    if [ ! -O "$dir" ]; then
        echo "sound server: $dir belongs to someone else" >&2
        exit 1
    fi
    chmod 700 "$dir"
    clear
    mkdir -m 700 "$dir/run" "$dir/client" "$dir/home" "$dir/config"
    # Programs under test never start a server of their own.
    printf 'autospawn = no\ncookie-file = %s/cookie\n' "$dir" >"$dir/client.conf"

    # Its own folders, no session bus and no display: nothing of the desktop's session.
    env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u PULSE_SINK \
        HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config" \
        XDG_CACHE_HOME="$dir/home/.cache" PULSE_CLIENTCONFIG="$dir/client.conf" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --realtime=no \
        --high-priority=no --use-pid-file=no --log-target=stderr \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        --load="module-null-sink sink_name=$sink rate=48000 channels=2" \
        </dev/null >"$dir/pulseaudio.log" 2>&1 &
    local pulse=$!
    echo "pulse=$pulse" >"$dir/pids"

    export PULSE_SERVER=unix:$socket PULSE_CLIENTCONFIG=$dir/client.conf
    # Up to 15 s, well inside ctest's 30 s, so that the log below is always shown. A
    # module that fails to load leaves the server running without it: its error line
    # (there by the time the server answers) ends the wait.
    local ready="" deadline=$((SECONDS + 15))
    while [ $SECONDS -lt $deadline ]; do
        alive "$pulse" || break
        grep -q '^E: ' "$dir/pulseaudio.log" && break
        if timeout 5 pactl info >/dev/null 2>&1; then ready=1; break; fi
        sleep 0.1
    done
    grep -q '^E: ' "$dir/pulseaudio.log" && ready=""
    if [ -z "$ready" ]; then
        echo "sound server: pulseaudio did not start as asked on $socket; its log:" >&2
        tail -n 30 "$dir/pulseaudio.log" >&2
        stop >/dev/null
        exit 1
    fi
    parec -d "$sink.monitor" --latency-msec=10 --rate=8000 --channels=1 --format=s16le \
        </dev/null >/dev/null 2>"$dir/reader.log" &
    local reader=$!
    # Until the reader is attached the idle sink still works in its long blocks.
    for _ in $(seq 50); do
        [ -n "$(pactl list short source-outputs 2>/dev/null)" ] && break
        alive "$reader" || break
        sleep 0.1
    done
    # The first stream a new server plays starts about two seconds late; a tenth of a
    # second of silence takes that delay here, not in the first test.
    head -c 1600 /dev/zero |
        timeout 10 pacat --raw --rate=8000 --channels=1 --format=s16le >/dev/null 2>&1 || true
    (
        while running "$watch" && running "$pulse"; do sleep 1; done
        kill "$reader" "$pulse" 2>/dev/null
    ) </dev/null >/dev/null 2>&1 &
    local watchdog=$!
    printf 'pulse=%s\nreader=%s\nwatchdog=%s\n' "$pulse" "$reader" "$watchdog" >"$dir/pids"
    echo "sound server: $PULSE_SERVER, null sink '$sink' (pid $pulse; ends with pid $watch)"
}

case "$action" in
start) start "${3:-}" ;;
stop) stop ;;
*) usage ;;
esac
