#pragma once
// Section voicing: the twelve footage sums become the Percussive and Ensemble busses, each a set
// of registers with fixed footage mixes and band-shaping filters, ending in a tone filter. The
// sample loop inlines it; the register filters of both sections run side by side in lanes.

#include "rz.h"

namespace voicing {

// Weights over four footages (8/15, 4/15, 2/15, 1/15) and over the upper three (4/7, 2/7, 1/7).
RZ_LANE_INLINE double weighted15(const double* f) noexcept {
    return 8.0 / 15.0 * f[0] + 4.0 / 15.0 * f[1] + 2.0 / 15.0 * f[2] + 1.0 / 15.0 * f[3];
}
RZ_LANE_INLINE double weighted7(const double* f) noexcept {
    return 4.0 / 7.0 * f[1] + 2.0 / 7.0 * f[2] + 1.0 / 7.0 * f[3];
}

constexpr double kTremoloCentre = 0.6;
constexpr double kTremoloSwing = 0.4;

}  // namespace voicing

// The Ensemble's sources: bankB and bankC, and bankA under the swell envelope while no Percussive
// register claims it.
struct RZ::EnsembleSources {
    double brassSource, b15, c15, v, w, strings2;
};

RZ_LANE_INLINE RZ::EnsembleSources RZ::ensembleSources(const Signals& s) const noexcept {
    using voicing::weighted15;
    using voicing::weighted7;
    const double a15 = weighted15(s.fromBankA), a7 = weighted7(s.fromBankA);
    const double b15 = weighted15(s.fromBankB), b7 = weighted7(s.fromBankB);
    const double c15 = weighted15(s.fromBankC), c7 = weighted7(s.fromBankC);
    double brassSource, x15, x7, v;
    if (percussiveOn) {
        brassSource = a15;
        x15 = b15;
        x7 = b7;
        v = b7 / 16.0;
    } else {
        // The last term of v is the square of the envelope level itself.
        const double f = swellEnvelope.getLevel();
        brassSource = a15 * f;
        x15 = a15 * f + b15;
        x7 = a7 * f + b7;
        v = b7 / 16.0 + 3.0 / 16.0 * (a15 * f + a7 * f) + 9.0 / 16.0 * f * f;
    }
    return {brassSource, b15, c15, v, (x15 + c15) * (1.0 / 3.0), (x7 + c7) * (1.0 / 3.0)};
}

RZ_LANE_INLINE void RZ::mixSections(const Signals& s, double& percussive, double& ensemble) noexcept {
    const double* a = s.fromBankA;
    const double click = keyClickCountdown > 0 ? 1.0 : 0.0;
    const double m = percussiveOn ? 4.0 / 7.0 * a[0] + 2.0 / 7.0 * a[1] + 1.0 / 7.0 * a[2] : 0.0;
    const EnsembleSources ens = ensembleOn ? ensembleSources(s) : EnsembleSources{};
    // The lanes in the order of the register filters.
    const Lane in[kRegisterLaneGroups] = {laneOf(a[0], m, m, a[3]),
                                          laneOf(click, s.fromBankC[0], s.fromBankB[2], ens.v),
                                          laneOf(ens.w, ens.w, ens.strings2, 0.0)};
    Lane filtered[kRegisterLaneGroups];
    registerLanes.process(in, filtered);
    const auto out = [&filtered](int filter) { return filtered[filter / kLaneWidth][filter % kLaneWidth]; };

    double p = 0.0;
    if (percussiveOn) {
        if (registerOn[kElectricPiano]) {
            p = out(kElectricPianoFilter) * registerVolume[kElectricPiano];
            p += out(kKeyClickFilter) * keyClickLevel;
        }
        if (registerOn[kClavi]) p += out(kClaviFilter) * registerVolume[kClavi];
        if (registerOn[kPiano]) p += out(kPianoFilter) * registerVolume[kPiano];
        if (registerOn[kHarmonics]) p += out(kHarmonicsFilter) * registerVolume[kHarmonics];
        if (percTremolo) {
            tremolo.update();
            p *= voicing::kTremoloCentre + voicing::kTremoloSwing * tremolo.output[0];
        }
    }
    if (keyClickCountdown > 0) keyClickCountdown -= 1;

    double e = 0.0;
    if (ensembleOn) {
        if (registerOn[kBrass]) {
            const int cutoff = static_cast<int>(brassCutoffBase + brassEnvelopeIntensity * brassEnvelope.getLevel());
            brassFilter.update(cutoff);
            e = brassFilter.process((ens.brassSource + ens.b15) * 0.5) * registerVolume[kBrass];
        }
        if (registerOn[kOrgan])
            e += registerVolume[kOrgan] * (out(kOrganLowFilter) * (1.0 / 7.0) + out(kOrganMiddleFilter) * (2.0 / 7.0) +
                                           out(kOrganHighFilter) * (4.0 / 7.0));
        if (registerOn[kChorus]) e += out(kChorusRegisterFilter) * registerVolume[kChorus];
        if (registerOn[kStringsI]) e += out(kStringsIFilter) * registerVolume[kStringsI];
        if (registerOn[kStringsII]) e += out(kStringsIIFilter) * registerVolume[kStringsII];
    }
    const FilterPair::Pair toned = tones.process(FilterPair::Pair{p, e});
    percussive = toned[0];
    ensemble = toned[1];
}
