#!/usr/bin/env bash
# On a fresh Debian machine: installs the dependencies, builds RZ (Release), installs the plug-in
# to ~/.vst3/, and renders the demo piece with the factory program "Tines and Strings" to
# rz-demo.wav in the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${RZ_BUILD_DIR:-build}

bash scripts/setup.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" --target RZ rz-render
cmake --install "$build"

# "Tines and Strings" from the factory bank: electric piano on the left, strings on the right.
program=51
plugin="$HOME/.vst3/RZ.vst3"

"$build"/rz-render --plugin "$plugin" --program "$program" resources/demo.mid rz-demo.wav
name=$("$build"/rz-render --plugin "$plugin" --list-programs | sed -n "$((program + 1))s/^ *[0-9]*  //p")
echo "The demo (\"$name\") is at $root/rz-demo.wav"
