#pragma once
// The construction of the oscillator banks' wave sets: each a band-limited square wave summed
// harmonic by harmonic. The build runs it once to write the instrument's table, and the tests run
// it again to check that table bit for bit; the instrument itself never sums a sine.

namespace wavesets {

constexpr int kCount = 22;
constexpr int kLength = 4096;

// Number of harmonics summed into wave set k: 2048 for set 0, falling by sqrt(2) a set, to 1.
int harmonicCount(int waveSet);

// One period of wave set k, kLength samples.
void construct(int waveSet, double* wave);

}  // namespace wavesets
