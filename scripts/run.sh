#!/usr/bin/env bash
# Builds Newsdrop and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEWSDROP_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" --target Newsdrop NWDPLauncher
exec "$root/build/bin/Newsdrop" "$@"
