#!/usr/bin/env bash
# Builds the plug-in in Release, installs the bundle where Linux hosts look for VST3 plug-ins, and
# plays a two-bar groove of all five sounds through the installed bundle into demo.wav, so the
# instrument can be heard without a host.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${THUDWORK_JOBS:-$(nproc)}

packages=(build-essential cmake ninja-build pkg-config juce-modules-source libx11-dev)
if command -v apt-get >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDWORK_TESTS=OFF -DTHUDWORK_BENCH=OFF >/dev/null
cmake --build build -j "$jobs" --target Thudwork_VST3 thudwork-render

dest="$HOME/.vst3/Thudwork.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$dest"
cp -r build/Thudwork_artefacts/Release/VST3/Thudwork.vst3 "$dest"
echo "Installed the plug-in: $dest"

# The renderer loads the bundle from ~/.vst3 as a host would and prints what it wrote, with the
# length and the peak.
demo="$(pwd)/demo.wav"
./build/tools/render/thudwork-render -o "$demo"
echo "Listen to it: $demo"
