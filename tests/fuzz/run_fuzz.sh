#!/usr/bin/env bash
# Builds the WAVE header fuzzer with clang (libFuzzer, ASan, UBSan) and runs it for a
# fixed time from a seed corpus made of the built-in clips.
#   tests/fuzz/run_fuzz.sh [BUILD_DIR]     default build-fuzz/; TORVAKI_FUZZ_SECONDS=30
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$src/build-fuzz}" && cd "${1:-$src/build-fuzz}" && pwd)
seconds=${TORVAKI_FUZZ_SECONDS:-30}
cxx=${TORVAKI_FUZZ_CXX:-clang++}

"$cxx" -std=c++20 -g -O1 -Wall -Wextra -Werror -I"$src" \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    "$src/tests/fuzz/wave_fuzz.cpp" "$src/platform/wave.cpp" -o "$out/wave_fuzz"

rm -rf "$out/seeds" && python3 "$src/tests/fuzz/make_seeds.py" "$src/content/clips" "$out/seeds"
# New inputs the fuzzer finds go to corpus/, kept between runs in the same folder.
mkdir -p "$out/corpus" "$out/crashes"
cd "$out"
rm -f wave_fuzz.log
# Every 10 s while it runs, how many inputs it has tried (the latest "#N" line of its log).
. "$src/tests/progress.sh"
inputs_tried() {
    local tried
    tried=$(grep -o '^#[0-9]*' wave_fuzz.log 2>/dev/null | tail -n 1)
    echo "wave_fuzz: $1 s of $seconds, ${tried#\#} inputs tried"
}
progress_start 10 inputs_tried
if ! ./wave_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$out/crashes/" corpus seeds >wave_fuzz.log 2>&1; then
    progress_stop
    tail -n 60 wave_fuzz.log
    echo "wave_fuzz: fault found; the input is in $out/crashes/ (full log: $out/wave_fuzz.log)" >&2
    exit 1
fi
progress_stop
grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' wave_fuzz.log
