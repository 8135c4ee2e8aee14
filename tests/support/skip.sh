# A test that cannot run on this machine says why and counts as skipped: sourced by the system
# tests.
skip() {
    echo "SKIP: $*"
    echo "0 passed, 0 failed, 1 skipped"
    exit 0
}
