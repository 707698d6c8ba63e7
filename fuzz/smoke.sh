#!/usr/bin/env bash
# Gives every fuzz target a short run over its seeds. Usage: smoke.sh BUILD_DIR
set -euo pipefail
dir="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${FUZZ_SECONDS:-20}"
status=0
for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    corpus="$(mktemp -d)"
    seeds="$here/seeds/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    echo "fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
        tail -50 "$corpus.log"
        status=1
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit "$status"
