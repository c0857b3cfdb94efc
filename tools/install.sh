#!/usr/bin/env bash
# Builds everything, installs the plug-ins where Linux hosts look for them (~/.vst3), and renders a short demo
# through the installed plug-in so that you hear it work.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)"
cmake --install build/default

demo="${XDG_CACHE_HOME:-$HOME/.cache}/zv-grolt-demo.wav"
mkdir -p "$(dirname "$demo")"
build/default/tools/render/zv_render "${HOME}/.vst3/ZvGrolt_v4_VST3.vst3" --demo "$demo" "Output Gain=-3 dB" "Wet/Dry=50"
echo "Installed into ${HOME}/.vst3; demo rendered to ${demo}"
