# Progress lines for the long test steps, sourced by their scripts.
#   progress_start PERIOD COMMAND...   every PERIOD seconds while the sourcing script runs,
#                                      in the background: COMMAND ELAPSED_SECONDS
#   progress_stop                      ends it (it also ends by itself with the script)
progress_start() {
    local period=$1; shift
    (
        started=$SECONDS next=$((SECONDS + period))
        while kill -0 $$ 2>/dev/null; do
            sleep 1
            [ $SECONDS -ge $next ] || continue
            next=$((SECONDS + period))
            "$@" $((SECONDS - started))
        done
    ) &
    progress_pid=$!
}
progress_stop() { kill "$progress_pid" 2>/dev/null || true; }
