#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over our own sources, reading the compile
# commands of a clang build folder (default build-clang, as scripts/test.sh makes it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-clang}"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
    "^$root/(platform|VellumParser|Newsdrop|launcher|tools|tests|bench|fuzz)/.*\\.cpp\$"
