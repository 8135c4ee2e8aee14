#!/usr/bin/env bash
# Every C++ file of the tree is as clang-format (.clang-format) leaves it. The layout is the one
# of clang-format 14 (Debian 12's): later versions place a few things otherwise (a braced
# initialiser after an elaborated type, trailing comments), so the check runs with 14 only and
# is skipped (status 77) on a release that has no clang-format 14 (Debian 13 has 19).
set -euo pipefail
cd "$(dirname "$0")/../.."
format=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null &&
        "$candidate" --version | grep -q ' version 14\.'; then
        format=$candidate
        break
    fi
done
if [ -z "$format" ]; then
    echo "skipped: the layout is checked with clang-format 14, and this release has $(clang-format --version 2>/dev/null || echo none)"
    exit 77
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
echo "$(git ls-files '*.cpp' '*.h' | wc -l) files formatted"
