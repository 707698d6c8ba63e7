#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over our own sources, reading the compile
# commands of a clang build folder (default build-clang, as scripts/test.sh makes it),
# so it also reads that build's precompiled headers. Usage: tidy.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-clang}"
sources="^$root/(platform|VellumParser|Newsdrop|launcher|tools|tests|bench|fuzz)/.*\\.cpp\$"
count="$(grep -cE "\"file\": \"$root/(platform|VellumParser|Newsdrop|launcher|tools|tests|bench|fuzz)/" \
    "$build/compile_commands.json" || true)"
echo "clang-tidy: $count files"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$sources"
