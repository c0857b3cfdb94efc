#!/usr/bin/env bash
# Builds everything, installs the plug-ins where Linux hosts look for them (~/.vst3, ~/.vst; the combined module,
# which answers the same ids, into ~/.local/lib/ZvGrolt, where no host looks, removing the copy an earlier install
# left in ~/.vst3) and the factory presets where the plug-ins look for them (/usr/share/Corvane/ZvPresets, as
# root), and renders a short demo through the installed VST3 and VST2 plug-ins so that you hear both work.
# Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)"
cmake --install build/default
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
factory_data=/usr/share
$SUDO bash tools/install-factory-presets.sh build/default/factory-presets "$factory_data"

demo="${XDG_CACHE_HOME:-$HOME/.cache}/zv-grolt-demo.wav"
mkdir -p "$(dirname "$demo")"
demo2="${XDG_CACHE_HOME:-$HOME/.cache}/zv-grolt-demo-vst2.wav"
build/default/tools/render/zv_render "${HOME}/.vst3/ZvGrolt_v4_VST3.vst3" --demo "$demo" "Output Gain=-3 dB" "Wet/Dry=50"
build/default/tools/render/zv_render "${HOME}/.vst/ZvGrolt_v4_VST2.so" --demo "$demo2" "Output Gain=-3 dB" "Wet/Dry=50"
echo "Installed into ${HOME}/.vst3 and ${HOME}/.vst, factory presets into ${factory_data}/Corvane/ZvPresets;" \
  "demos rendered to ${demo} (VST3) and ${demo2} (VST2)"
