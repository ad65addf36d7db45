#!/usr/bin/env bash
# The soak under sanitizers, then the WAVE header fuzzer. Builds only the monkey in a tree
# of its own with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer and runs
# it there (ctest -L soak, side by side): once silent, with PULSE_SERVER naming a socket
# that does not exist, so that a seed replays the same run exactly, and once per seed of
# TORVAKI_SOAK_SOUND_SEEDS (1 2 3) against a private PulseAudio with a null sink that
# ctest starts and stops around them (tests/sound_server.sh), so that the clips really play.
# The desktop's own sound server is never used: the verdict is the same everywhere.
# Then it runs tests/fuzz/run_fuzz.sh.
#   tests/soak/run_soak.sh [ASAN_DIR [FUZZ_DIR]]     default build-asan/ and build-fuzz/
#   TORVAKI_SOAK_EVENTS (100000), TORVAKI_SOAK_SEED (the silent run's), TORVAKI_FUZZ_SECONDS (30)
# Replay one run: build-asan/tests/soak/monkey_test --seed S [--events N]
set -euo pipefail
cd "$(dirname "$0")/../.."
asan=${1:-build-asan}
fuzz=${2:-build-fuzz}

for tool in pulseaudio parec pactl; do
    command -v "$tool" >/dev/null || {
        echo "soak: '$tool' is missing; the soak plays into a private PulseAudio" \
             "(Debian packages: pulseaudio pulseaudio-utils; ./dev test installs them)" >&2
        exit 1
    }
done

phase_start=$SECONDS
phase() {  # phase NAME: the time since the previous phase ended
    echo "soak: $1 took $((SECONDS - phase_start)) s"
    phase_start=$SECONDS
}

cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVAKI_SANITIZE=ON -DTORVAKI_BUILD_TESTS=ON -DTORVAKI_BUILD_TOOLS=OFF >/dev/null
cmake --build "$asan" --target monkey_test -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
phase "building the monkey with sanitizers"

log=$asan/soak.log
runs=$(ctest --test-dir "$asan" -N -L soak | grep -c 'soak_monkey' || true)
echo "soak: $runs monkey runs side by side, ${TORVAKI_SOAK_EVENTS:-100000} events each" \
     "(log: $log)"

# Every 10 s while they run, the events each run has done so far, by seed, from the lines
# the monkeys write into the log (ctest -V puts the test's number before each).
. tests/progress.sh
events_done() {
    local counts
    counts=$(awk '/^[0-9]+: monkey: seed [0-9]+,/ {
                    seed[$1] = $4; sub(",", "", seed[$1]); order[++n] = $1 }
                /^[0-9]+: monkey: [0-9]+ of [0-9]+ events done/ { done[$1] = $3 }
                END { for (i = 1; i <= n; ++i) printf " seed %s %d,", seed[order[i]], done[order[i]] }' \
               "$log" 2>/dev/null)
    echo "soak: $1 s, events done:${counts%,}"
}
progress_start 10 events_done
if ! ctest --test-dir "$asan" -L soak -V -j"$((runs + 1))" --no-tests=error >"$log" 2>&1; then
    progress_stop
    tail -n 150 "$log"
    grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" || true
    echo "soak failed (full log: $log)" >&2
    exit 1
fi
progress_stop
# Where each run played, its seed, its end and its verdict; the full progress is in the log.
grep -E '^[0-9]+: (monkey: (sound to|seed|[0-9]+ events,)|sound server)|^ *[0-9]+/[0-9]+ Test +#' "$log"
phase "the monkey runs"

tests/fuzz/run_fuzz.sh "$fuzz"
phase "the WAVE fuzzer"
