# Colours read from the screen, sourced by the end-to-end and system tests.

# True when two rrggbb colours differ by at most 24 in each channel (JPEG is lossy).
near() {
    local a=$1 b=$2 i
    for i in 0 2 4; do
        local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
        [ "${d#-}" -le 24 ] || return 1
    done
}
