#!/usr/bin/env bash
# What CI runs, on a clean clone in under an hour on two cores. Checks the include floors
# and the formatting, then two builds, both with warnings as errors:
# - clang, Debug at -O1, AddressSanitizer and UndefinedBehaviorSanitizer, every library
#   header compiled on its own, the benchmarks (built, not run) and the fuzz targets:
#   the whole suite, a short run of each fuzz target, clang-tidy over its compile commands.
# - gcc, Debug with line tables only, ThreadSanitizer, GUI-free, only the test binaries
#   and what they run: the GUI-free suite.
# Both compile each test binary in batches of files (docs/decisions/test-batches.md).
# clang-tidy runs at the lowest priority beside everything after the clang build: it
# takes the CPU the test phases leave idle while they wait on their servers and timers.
# NEWSDROP_GCC_DEBUG=1 adds a plain gcc Debug build of everything and its suite (half an
# hour more on two cores). Tests run offscreen on a private session bus with temporary
# HOME and XDG folders. Every phase runs even when an earlier one failed, so one run
# shows every fault; each prints its wall and CPU time. NEWSDROP_SKIP_TSAN=1,
# NEWSDROP_SKIP_FUZZ=1 and NEWSDROP_SKIP_TIDY=1 leave those parts out locally.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

# Each phase's output also goes to build-logs/NAME.log; the end of the run shows the last
# lines of each failed phase's log again, below everything else.
logs="$root/build-logs"
rm -rf "$logs"
mkdir -p "$logs"
failed=()
# phase NAME COMMAND...: runs COMMAND with errexit in a subshell, times it, notes a failure.
phase() {
    local name="$1" status
    shift
    echo "== $name: start $(date -u +%H:%M:%S)"
    local TIMEFORMAT="== $name: %0R s wall, %0U s user, %0S s system"
    set +e
    time {
        (set -e; "$@") 2>&1 | tee "$logs/$name.log"
        status="${PIPESTATUS[0]}"
    }
    set -e
    if [ "$status" != 0 ]; then
        echo "== $name: FAILED ($status)"
        failed+=("$name")
    fi
}
skipped() { [ "${!1:-0}" = 1 ]; }

checks() {
    bash "$root/scripts/install-deps.sh"
    python3 "$root/scripts/check-layering.py"
    bash "$root/scripts/check-format.sh"
}
phase checks checks

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,cache,state,runtime}
chmod 700 "$scratch/runtime"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

run_ctest() {
    dbus-run-session -- ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" "${@:2}"
}
# -k 0: one run reports every file that fails to build, not just the first. Both builds
# link with lld: a sanitizer binary links in about a third of the time ld takes.
build() { cmake --build "$1" -j "$jobs" "${@:2}" -- -k 0; }

clang_build="$root/build-clang"
clang_configure_and_build() {
    local fuzz=ON
    skipped NEWSDROP_SKIP_FUZZ && fuzz=OFF
    CC=clang CXX=clang++ cmake -S "$root" -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DNEWSDROP_WERROR=ON -DNEWSDROP_HEADER_CHECK=ON -DNEWSDROP_SANITIZE=address,undefined \
        -DNEWSDROP_BUILD_BENCH=ON -DNEWSDROP_FUZZ="$fuzz" -DNEWSDROP_UNITY_TESTS=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
    build "$clang_build"
}
clang_tests() {
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 run_ctest "$clang_build"
}
phase clang-build clang_configure_and_build

# It reads only the clang build's compile commands and precompiled headers, so it starts
# now; its output and verdict are shown at the end.
tidy_pid=""
if ! skipped NEWSDROP_SKIP_TIDY; then
    tidy_out="$scratch/clang-tidy.out"
    (
        failed=()
        phase clang-tidy nice -n 19 bash "$root/scripts/tidy.sh" "$clang_build"
        [ "${#failed[@]}" = 0 ]
    ) >"$tidy_out" 2>&1 &
    tidy_pid=$!
fi

phase clang-tests clang_tests
if ! skipped NEWSDROP_SKIP_FUZZ; then
    phase fuzz-smoke bash "$root/fuzz/smoke.sh" "$clang_build/fuzz"
fi

# The GUI-free part again under ThreadSanitizer, built by gcc. Qt is not built with it,
# so what Qt's own libraries do is left out (scripts/tsan.supp) and our hand-offs
# through Qt's queues tell it their order (platform/threadhandoff.h).
if ! skipped NEWSDROP_SKIP_TSAN; then
    tsan="$root/build-tsan"
    tsan_configure_and_build() {
        cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEWSDROP_BUILD_GUI=OFF \
            -DNEWSDROP_WERROR=ON -DNEWSDROP_SANITIZE=thread -DNEWSDROP_UNITY_TESTS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
            -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld >/dev/null
        build "$tsan" --target NewsdropTests
    }
    tsan_tests() {
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp" \
            run_ctest "$tsan" -L nogui
    }
    phase tsan-build tsan_configure_and_build
    phase tsan-tests tsan_tests
fi

if [ -n "$tidy_pid" ]; then
    echo "== clang-tidy: waiting for it $(date -u +%H:%M:%S)"
    wait "$tidy_pid" || failed+=(clang-tidy)
    cat "$tidy_out"
fi

if [ "${NEWSDROP_GCC_DEBUG:-0}" = 1 ]; then
    gcc_build="$root/build-test"
    gcc_configure_and_build() {
        cmake -S "$root" -B "$gcc_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEWSDROP_WERROR=ON \
            -DNEWSDROP_BUILD_BENCH=ON >/dev/null
        build "$gcc_build"
    }
    phase gcc-build gcc_configure_and_build
    phase gcc-tests run_ctest "$gcc_build"
fi

if [ "${#failed[@]}" != 0 ]; then
    for name in "${failed[@]}"; do
        echo "== $name: the last 80 lines of build-logs/$name.log"
        tail -n 80 "$logs/$name.log"
    done
    echo "== failed: ${failed[*]}"
    exit 1
fi
echo "== all phases passed"
