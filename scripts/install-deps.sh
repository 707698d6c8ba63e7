#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian 12's packages.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-multimedia-dev qt6-speech-dev
    qt6-speech-speechd-plugin qt6-speech-flite-plugin
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio
    libgl-dev libxml2-dev zlib1g-dev liblz4-dev libplist-dev libsimdjson-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    dbus dbus-x11 xvfb libglib2.0-bin python3-dbusmock
    clang libclang-rt-14-dev clang-format clang-tidy lld
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
