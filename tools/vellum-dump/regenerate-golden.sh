#!/usr/bin/env bash
# Rewrites the golden dumps of the parser tests: every FILE in
# tests/data/VellumParser/golden/ (other than *.expected) gets FILE.expected.
# Usage: regenerate-golden.sh BUILD_DIR. Review the diff before committing.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
dump="$build/tools/vellum-dump/vellum-dump"
for input in "$here"/tests/data/VellumParser/golden/*; do
    case "$input" in *.expected) continue ;; esac
    "$dump" "$input" >"$input.expected" 2>/dev/null
done
