#include "wavesetconstruction.h"

#include <cmath>
#include <vector>

namespace wavesets {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kMostHarmonics = 2048.0;
constexpr int kHalfWave = kLength / 2;
// Hamming taper of the harmonic amplitudes: 1 at the fundamental, 0.54 at the highest harmonic.
constexpr double kTaperBase = 0.54;
constexpr double kTaperSwing = 0.46;
constexpr double kFundamentalAmplitude = 0.5;

}  // namespace

int harmonicCount(int waveSet) { return static_cast<int>(std::lround(kMostHarmonics / std::pow(kSqrt2, waveSet))); }

// A tapered sawtooth minus itself shifted by half a period, which cancels the even harmonics.
void construct(int waveSet, double* wave) {
    const int harmonics = harmonicCount(waveSet);
    std::vector<double> amplitude(harmonics + 1);
    amplitude[1] = kFundamentalAmplitude;
    for (int i = 2; i <= harmonics; ++i)
        amplitude[i] = 0.5 * (kTaperBase + kTaperSwing * std::cos((i - 1) * (kPi / 2) / (harmonics - 1))) / i;

    std::vector<double> saw(kLength, 0.0);
    for (int j = 0; j < kLength; ++j)
        for (int i = 1; i <= harmonics; ++i) saw[j] += amplitude[i] * std::sin(j * i * 2 * kPi / kLength);

    for (int j = 0; j < kLength; ++j) wave[j] = (saw[j] - saw[(j + kHalfWave) % kLength]) * 0.5;
}

}  // namespace wavesets
