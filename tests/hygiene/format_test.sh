#!/usr/bin/env bash
# Every C++ file of the tree is as clang-format (.clang-format) leaves it.
set -euo pipefail
cd "$(dirname "$0")/../.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "$(git ls-files '*.cpp' '*.h' | wc -l) files formatted"
