#!/usr/bin/env bash
# Gives every fuzz target a short run over its seeds. Usage: smoke.sh BUILD_DIR
set -euo pipefail
dir="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# A fixed seed and a fixed number of runs keep the smoke run repeatable, so CI
# does not turn red by chance; the time cap only guards against slow machines.
runs="${FUZZ_RUNS:-30000}"
seconds="${FUZZ_SECONDS:-60}"
seed="${FUZZ_SEED:-1}"
status=0
for target in "$dir"/fuzz_*; do
    # The build folder also holds fuzz_*_autogen folders, which are executable too.
    [ -f "$target" ] && [ -x "$target" ] || continue
    name="$(basename "$target")"
    corpus="$(mktemp -d)"
    seeds="$here/seeds/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    # Crash inputs go beside the targets, not into whatever folder the caller runs from.
    artifacts="$dir/artifacts/$name/"
    mkdir -p "$artifacts"
    echo "fuzz: $name, $runs runs with seed $seed"
    if ! "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" "$corpus" >"$corpus.log" 2>&1; then
        tail -50 "$corpus.log"
        echo "fuzz: $name failed; the input is in $artifacts"
        status=1
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit "$status"
