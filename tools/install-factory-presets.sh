#!/usr/bin/env bash
# Installs the factory presets that the build made into a data folder, where the preset manager looks for them:
#   tools/install-factory-presets.sh <build folder>/factory-presets [<data folder>, default /usr/share]
# gives <data folder>/Corvane/ZvPresets/<preset folder>/<category>/<name>.zvpreset, folders 0755 and files 0644.
# Running it again installs the same files again; other files in those folders stay as they are.
set -euo pipefail

from="${1:?usage: install-factory-presets.sh <build folder>/factory-presets [<data folder>]}"
to="${2:-/usr/share}"
library="${from}/Corvane/ZvPresets"
if [ ! -d "$library" ]; then
  echo "install-factory-presets.sh: no factory presets in ${from} (build the target zv_factory_library)" >&2
  exit 1
fi

# The data folder is the system's; only the folders below it are ours.
mkdir -p -- "$to"
target="${to}/Corvane/ZvPresets"
install -d -m 0755 -- "${to}/Corvane" "$target"
find "$library" -mindepth 1 -type d -printf '%P\0' | sort -z | while IFS= read -r -d '' folder; do
  install -d -m 0755 -- "${target}/${folder}"
done
find "$library" -type f -name '*.zvpreset' -printf '%P\0' | while IFS= read -r -d '' file; do
  install -m 0644 -- "${library}/${file}" "${target}/${file}"
done
