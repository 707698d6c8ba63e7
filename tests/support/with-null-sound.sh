#!/usr/bin/env bash
# Runs a command with a private sound server whose only output is a null sink: the
# media back ends need a server to play to, and test machines have no sound card.
set -euo pipefail
scratch="$(mktemp -d)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
HOME="$scratch" XDG_RUNTIME_DIR="$scratch" XDG_CONFIG_HOME="$scratch" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$scratch/server.log" \
    --load=module-null-sink \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$scratch/native" &
server_pid=$!
for _ in $(seq 100); do
    [ -S "$scratch/native" ] && break
    sleep 0.05
done
if [ ! -S "$scratch/native" ]; then
    echo "with-null-sound: the sound server did not start" >&2
    cat "$scratch/server.log" >&2 || true
    exit 1
fi
PULSE_SERVER="unix:$scratch/native" "$@"
