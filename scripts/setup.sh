#!/usr/bin/env bash
# Installs the Debian packages RZ needs to build, test and render. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source-data
  libcairo2-dev libfreetype-dev libjpeg-dev fonts-roboto-unhinted
  libsndfile1-dev
  clang libclang-rt-14-dev ccache
  libx11-dev libxcursor-dev libxkbcommon-dev
  xvfb libxtst-dev
  libcurl4-openssl-dev
  openssl python3
  # rz, the standalone instrument: JACK and ALSA to build it, a JACK server for its tests
  libjack-jackd2-dev libasound2-dev
  jackd2
  # instruction counts of the benchmark loads (bench/count_instructions.sh)
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# A real host's plug-in scanner for the smoke test of the bundle. It is large, so it is installed
# on its own, without the packages it merely recommends.
need_ardour=false
dpkg -s ardour >/dev/null 2>&1 || need_ardour=true

if [ ${#missing[@]} -eq 0 ] && [ "$need_ardour" = false ]; then
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ "$need_ardour" = true ]; then
  "${as_root[@]}" apt-get install -y -q --no-install-recommends ardour
fi
