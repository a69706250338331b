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

program="Tines and Strings"
plugin="$HOME/.vst3/RZ.vst3"

# The program as parameter settings: every parameter at its default (from --list-params), then the
# values the factory program table gives it. The program-change path of MIDI does not reach the
# plug-in's programs, so the program is applied through its parameters instead.
declare -A value
declare -a order
while IFS=$'\t' read -r name default; do
  order+=("$name")
  value["$name"]=$default
done < <("$build"/rz-render --plugin "$plugin" --list-params |
           awk -F '  +' 'NR > 1 { split($5, d, " "); print $3 "\t" d[1] }')
while IFS=$'\t' read -r name setting; do
  value["$name"]=$setting
done < <(awk -v wanted="[$program]" '
           /^\[/ { inside = ($0 == wanted); next }
           inside && /=/ { split($0, kv, / *= */); sub(/^ +/, "", kv[1]); print kv[1] "\t" kv[2] }
         ' resources/programs.txt)
# The piece plays full chords with the melody on top: both sections are trimmed so that the sum
# stays below full scale.
value["Volume Percussive"]=0.55
value["Volume Ensemble"]=0.6
settings=()
for name in "${order[@]}"; do
  settings+=(--param "$name=${value[$name]}")
done

"$build"/rz-render --plugin "$plugin" "${settings[@]}" resources/demo.mid rz-demo.wav
echo "The demo (\"$program\") is at $root/rz-demo.wav"
