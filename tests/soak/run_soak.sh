#!/usr/bin/env bash
# The soak under sanitizers, then the WAVE header fuzzer. Builds only the monkey in a tree
# of its own with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, runs it
# there (ctest -L soak), then runs tests/fuzz/run_fuzz.sh. By default the clips it
# presses are silent (no sound server), so that a seed replays the same run exactly; with
# TORVAKI_SOAK_SOUND=1 and PulseAudio installed it runs against a private sound server
# with a null sink, so that the clips really play.
#   tests/soak/run_soak.sh [ASAN_DIR [FUZZ_DIR]]     default build-asan/ and build-fuzz/
#   TORVAKI_SOAK_EVENTS (100000), TORVAKI_SOAK_SEED, TORVAKI_SOAK_SOUND (0),
#   TORVAKI_FUZZ_SECONDS (30)
set -euo pipefail
cd "$(dirname "$0")/../.."
asan=${1:-build-asan}
fuzz=${2:-build-fuzz}

cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVAKI_SANITIZE=ON -DTORVAKI_BUILD_TOOLS=OFF >/dev/null
cmake --build "$asan" --target monkey_test -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# A private sound server, in folders of its own, stopped by its id however this ends.
if [ "${TORVAKI_SOAK_SOUND:-0}" = 1 ] && command -v pulseaudio >/dev/null; then
    audio=$(mktemp -d)
    mkdir -m 700 "$audio/run"
    export XDG_RUNTIME_DIR=$audio/run HOME=$audio XDG_CONFIG_HOME=$audio/config
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=soak rate=48000 channels=2" >"$audio/pulse.log" 2>&1 &
    pulse=$!
    trap 'kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; rm -rf "$audio"' EXIT
    for _ in $(seq 50); do [ -S "$audio/run/pulse/native" ] && break; sleep 0.1; done
    [ -S "$audio/run/pulse/native" ] && echo "soak: sound server with a null sink" ||
        echo "soak: no sound server started (see $audio/pulse.log); clips stay silent"
fi

log=$asan/soak.log
if ! ctest --test-dir "$asan" -L soak -V >"$log" 2>&1; then
    tail -n 150 "$log"
    echo "soak failed (full log: $log)" >&2
    exit 1
fi
grep -E '^[0-9]+: monkey' "$log"

tests/fuzz/run_fuzz.sh "$fuzz"
