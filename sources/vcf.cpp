#include "vcf.h"

#include "filter.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kPeakScale = 1.7;
constexpr double kLeastPeak = 0.01;

}  // namespace

VCF::TanTable::TanTable(double sampleRate) : freq2tanW{} {
    if (!(sampleRate > 0.0)) return;
    // At low sample rates the top pitches lie above Nyquist: their cutoffs stay below it.
    const double highestCutoff = kHighestCornerRatio * sampleRate;
    for (int i = 0; i < kPitchIndexCount; ++i)
        freq2tanW[i] = std::tan(kPi * std::min(convert2Hz(i), highestCutoff) / sampleRate);
}

VCF::VCF() : table(&sharedRateTable<TanTable>(0.0)) {}

void VCF::setSampleRate(double sampleRate) {
    table = &sharedRateTable<TanTable>(sampleRate);
    changed = true;
}

void VCF::setPeak(double p) noexcept {
    if (std::isnan(p)) p = 0.0;
    k = kPeakScale * std::clamp(p, 0.0, 1.0) + kLeastPeak;
    changed = true;
}
