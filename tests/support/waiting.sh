# Waiting for a condition with a deadline, never for a fixed time: sourced by the end-to-end
# and system tests. Commands are evaluated in the caller's shell; WAIT_POLL_SECONDS (default
# 0.1) is how often they are tried.

# Waits up to $2 seconds for a command to succeed.
wait_for() {
    local command=$1 seconds=$2 start=$SECONDS
    until eval "$command"; do
        [ $((SECONDS - start)) -lt "$seconds" ] || return 1
        sleep "${WAIT_POLL_SECONDS:-0.1}"
    done
}

# Checks a command again and again for $2 seconds: fails at once if it ever fails (for what
# must hold over a stretch of time, like a screen that must not blank).
holds_for() {
    local command=$1 seconds=$2 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        eval "$command" || return 1
        sleep "${WAIT_POLL_SECONDS:-0.1}"
    done
}
