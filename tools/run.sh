#!/usr/bin/env bash
# Builds the plug-in in Release as VST3, LV2 and a standalone application, installs the two
# bundles where Linux hosts look for them (~/.vst3, ~/.lv2), and plays a two-bar groove of all
# five sounds through the installed VST3 bundle into demo.wav, so the instrument can be heard
# without a host.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${THUDWORK_JOBS:-$(nproc)}

packages=(build-essential cmake ninja-build pkg-config juce-modules-source libx11-dev
          libjack-jackd2-dev lv2-dev sordi liblilv-dev)
if command -v apt-get >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDWORK_TESTS=OFF -DTHUDWORK_BENCH=OFF >/dev/null
cmake --build build -j "$jobs" --target Thudwork_VST3 Thudwork_LV2 Thudwork_Standalone thudwork-render

install_bundle() {   # built bundle, destination folder
    local dest="$2/$(basename "$1")"
    mkdir -p "$2"
    rm -rf "$dest"
    cp -r "$1" "$dest"
    echo "$dest"
}
echo "Installed the VST3 plug-in: $(install_bundle build/Thudwork_artefacts/Release/VST3/Thudwork.vst3 "$HOME/.vst3")"
echo "Installed the LV2 plug-in:  $(install_bundle build/Thudwork_artefacts/Release/LV2/Thudwork.lv2 "$HOME/.lv2")"
echo "The standalone application: $(pwd)/build/Thudwork_artefacts/Release/Standalone/Thudwork"

# The renderer loads the bundle from ~/.vst3 as a host would and prints what it wrote, with the
# length and the peak (--plugin ~/.lv2/Thudwork.lv2 plays it through the LV2 bundle instead).
demo="$(pwd)/demo.wav"
./build/tools/render/thudwork-render -o "$demo"
echo "Listen to it: $demo"
