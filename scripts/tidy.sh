#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over our own sources, reading the compile
# commands of a clang build folder (default build-clang, as scripts/test.sh makes it),
# so it also reads that build's precompiled headers. A build with
# -DNEWSDROP_UNITY_TESTS=ON lists the test binaries' batch files instead of the test
# sources; the header filter takes in the sources each batch includes.
# Prints the findings and errors only. Usage: tidy.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-clang}" && pwd)"
folders="platform|VellumParser|Newsdrop|launcher|tools|tests|bench|fuzz"
batches="/.*/CMakeFiles/[^/]*/Unity/unity_[0-9]*_cxx\\.cxx"
sources="^($root/($folders)/.*\\.cpp|$batches)\$"
count="$(grep -cE "\"file\": \"($root/($folders)/.*\\.cpp|$batches)\"" "$build/compile_commands.json" || true)"

# A file takes from several hundred MB to over 1 GB: beside the test phases, as many
# as the cores would exhaust the memory of a large machine. One job per 2 GiB available.
jobs="$(nproc)"
available_gib="$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)"
by_memory=$((available_gib / 2))
[ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
[ "$jobs" -lt 1 ] && jobs=1
echo "clang-tidy: $count files, $jobs jobs"

# run-clang-tidy echoes each file's command and clang's count of the warnings it
# left out; neither says anything about our code.
set +e
# Lines may start with colour codes.
esc=$'\e'
run-clang-tidy -quiet -p "$build" -j "$jobs" "$sources" 2>&1 |
    grep -vE "^(${esc}\[[0-9;]*m)*((\S*/)?clang-tidy(-[0-9]+)? |[0-9]+ warnings? generated\.$)"
status=("${PIPESTATUS[@]}")
set -e
exit "${status[0]}"
