#!/usr/bin/env bash
# The soak under sanitizers, then the WAVE header fuzzer. Builds only the monkey in a tree
# of its own with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, runs it
# there (ctest -L soak), then runs tests/fuzz/run_fuzz.sh.
#   tests/soak/run_soak.sh [ASAN_DIR [FUZZ_DIR]]     default build-asan/ and build-fuzz/
#   TORVAKI_SOAK_EVENTS (100000), TORVAKI_SOAK_SEED, TORVAKI_FUZZ_SECONDS (30)
set -euo pipefail
cd "$(dirname "$0")/../.."
asan=${1:-build-asan}
fuzz=${2:-build-fuzz}

cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVAKI_SANITIZE=ON -DTORVAKI_BUILD_TOOLS=OFF >/dev/null
cmake --build "$asan" --target monkey_test -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
log=$asan/soak.log
if ! ctest --test-dir "$asan" -L soak -V >"$log" 2>&1; then
    tail -n 150 "$log"
    echo "soak failed (full log: $log)" >&2
    exit 1
fi
grep -E '^[0-9]+: monkey' "$log"

tests/fuzz/run_fuzz.sh "$fuzz"
