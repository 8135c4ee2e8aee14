#!/usr/bin/env bash
# Only platform/ speaks to the system: no SDL, libjpeg, fontconfig, X11, systemd or POSIX
# header is included by any other folder of the program (pixels/ and channel/, below it, are pure
# computation). (The layers above see no SDL include
# path, but POSIX headers would always build.)
set -euo pipefail
cd "$(dirname "$0")/../.."
system='(unistd|fcntl|dirent|pthread|strings|signal|poll|dlfcn|termios|syslog|sched|spawn|libgen|glob|fnmatch|pwd|grp)\.h|(sys|SDL2?|X11|fontconfig|systemd|linux|arpa|netinet)/|(jpeglib|jerror|turbojpeg)\.h|SDL[_a-z]*\.h'
found=$(git grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($system)" -- \
    app board slides settings announcer monitoring screen_sleep toolkit pixels channel kiosk || true)
if [ -n "$found" ]; then
    echo "system headers outside platform/:"
    echo "$found"
    exit 1
fi
echo "no system header outside platform/"
