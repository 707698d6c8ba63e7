#!/usr/bin/env bash
# Checks the include floors and the formatting, then builds everything and runs the
# whole test suite headless: offscreen Qt, a private session bus, temporary HOME
# and XDG folders. Then builds everything again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there.
# Then the GUI-free part with ThreadSanitizer. NEWSDROP_SKIP_SANITIZE=1 leaves out the
# first sanitizer build, NEWSDROP_SKIP_TSAN=1 the second.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh"
python3 "$root/scripts/check-layering.py"
bash "$root/scripts/check-format.sh"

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

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEWSDROP_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

fuzz_status=0
if [ "${NEWSDROP_SKIP_FUZZ:-0}" != 1 ] && [ -n "$(ls "$root"/fuzz/*.cpp 2>/dev/null)" ]; then
    fuzz="$root/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNEWSDROP_FUZZ=ON -DNEWSDROP_BUILD_GUI=OFF -DNEWSDROP_BUILD_TESTS=OFF >/dev/null
    cmake --build "$fuzz" -j "$jobs"
    bash "$root/fuzz/smoke.sh" "$fuzz/fuzz" || fuzz_status=$?
fi

if [ "${NEWSDROP_SKIP_SANITIZE:-0}" != 1 ]; then
    asan="$root/build-asan"
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEWSDROP_BUILD_GUI=ON \
        -DNEWSDROP_SANITIZE=address,undefined >/dev/null
    cmake --build "$asan" -j "$jobs"
    # Not the article pane on the real web engine (label "webengine"): ASan stops at a
    # sized-delete mismatch inside the engine's own library, and the engine's libraries
    # leave allocations LeakSanitizer reports at exit. The pane's logic runs here offscreen.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 run_ctest "$asan" -LE webengine
fi

# The GUI-free part again under ThreadSanitizer. Qt is not built with it, so what
# Qt's own libraries do is left out (scripts/tsan.supp) and our hand-offs through
# Qt's queues tell it their order (platform/threadhandoff.h). The endless-body test
# streams tens of MiB against a bound and only measures memory; under this build's
# slowdown beside the rest of the suite it measures the machine's load instead.
if [ "${NEWSDROP_SKIP_TSAN:-0}" != 1 ]; then
    tsan="$root/build-tsan"
    cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEWSDROP_BUILD_GUI=OFF \
        -DNEWSDROP_SANITIZE=thread >/dev/null
    cmake --build "$tsan" -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp" \
        run_ctest "$tsan" -L nogui
fi

# The full suite last, so its summary closes the output.
run_ctest "$build"
exit "$fuzz_status"
