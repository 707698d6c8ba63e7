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
# Qt seeds its hashes at random per process, which would steer the fuzzer's coverage
# feedback differently at each run.
export QT_HASH_SEED=0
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
    code=0
    "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" "$corpus" >"$corpus.log" 2>&1 || code=$?
    if [ "$code" != 0 ]; then
        # The fuzzer's report is at the top of what it printed on a crash, its
        # statistics and dictionary at the bottom.
        grep -m1 -A60 -E '^==[0-9]+==|ERROR:|SUMMARY|Killed|out-of-memory|timeout' "$corpus.log" || tail -60 "$corpus.log"
        for input in "$artifacts"*; do
            if [ -f "$input" ]; then
                echo "input $(basename "$input"):"
                head -c 2048 "$input" | od -A d -c | head -40
            fi
        done
        echo "fuzz: $name failed with exit status $code; the input is in $artifacts"
        status=1
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit "$status"
