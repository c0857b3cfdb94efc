#!/usr/bin/env bash
# Builds everything and installs the plug-ins where Linux hosts look for them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)"
cmake --install build/default
