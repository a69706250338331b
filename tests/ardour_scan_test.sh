#!/usr/bin/env bash
# A real Linux host's plug-in scanner loads the built bundle, reads its factory, creates the class
# and lists its buses. It must find RZ as an instrument with one stereo output, no audio input and
# a MIDI input. Exits 77 (skipped) when the scanner is not installed.
set -uo pipefail

bundle="${1:?usage: ardour_scan_test.sh <path to RZ.vst3>}"
ardour_lib="${ARDOUR_LIB:-/usr/lib/ardour7}"
scanner="$ardour_lib/ardour-vst3-scanner"

if [ ! -x "$scanner" ]; then
  echo "SKIP: $scanner is not installed (apt-get install --no-install-recommends ardour)"
  exit 77
fi
if [ ! -f "$bundle/Contents/x86_64-linux/RZ.so" ]; then
  echo "FAIL: no module in $bundle"
  exit 1
fi

# The scanner writes its cache, and the plug-in its settings, under a home of their own.
home="$(mktemp -d "${TMPDIR:-/tmp}/rz-ardour-scan-XXXXXX")"
trap 'rm -rf "$home"' EXIT
output="$(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
  LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  env -u XDG_MUSIC_DIR timeout 120 "$scanner" -f -v "$bundle" 2>&1)"
status=$?
echo "$output"

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# The class record the scanner caches, one line of XML attributes.
info="$(grep -m1 '<VST3Info ' <<<"$output")"
has_attribute() {
  grep -q " $1=\"$2\"" <<<"$info"
}

[ "$status" -eq 0 ] || fail "the scanner exited with status $status"
grep -q 'Found Plugin: RZ$' <<<"$output" || fail "the scanner did not report the plug-in RZ"
[ -n "$info" ] || fail "the scanner wrote no class record"
for expected in 'name RZ' 'vendor Wexbrook' 'category Instrument|Synth' 'version 1.0.2' \
  'n_inputs 0' 'n_outputs 2' 'n_aux_inputs 0' 'n_midi_inputs 1'; do
  read -r key value <<<"$expected"
  has_attribute "$key" "$value" || fail "the class record lacks $key=\"$value\""
done
# The output bus is counted as two channels on its main bus.
grep -A1 'kAudio dir: kOutput type: kMain n_busses: 1' <<<"$output" | grep -q 'bus: 0 count: 2' ||
  fail "the main audio output is not a stereo bus"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "PASS: the scanner accepts RZ as an instrument with a stereo output and a MIDI input"
