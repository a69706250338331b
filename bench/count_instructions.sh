#!/usr/bin/env bash
# Instructions per output sample of the full load (64 voices) and of the idle instrument (every
# register on, no note), counted by callgrind: unlike timings, the counts do not change when other
# work shares the machine. Usage: bench/count_instructions.sh [BUILD_DIR] [BLOCKS]
set -euo pipefail
build=${1:-build}
blocks=${2:-50}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for voices in 64 0; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$voices.out" --toggle-collect='*renderMeasuredBlocks*' \
    "$build/bench/rz_cost" "$voices" "$blocks" >"$out/$voices.log" 2>&1
  total=$(awk '/^summary:/ {print $2}' "$out/$voices.out")
  echo "$voices voices: $((total / (blocks * 512))) instructions a sample ($total in $blocks blocks)"
done
