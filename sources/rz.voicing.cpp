// Section voicing: the twelve footage sums become the Percussive and Ensemble busses, each a set
// of registers with fixed footage mixes and band-shaping filters, ending in a tone filter.

#include "rz.h"

namespace {

// Weights over four footages (8/15, 4/15, 2/15, 1/15) and over the upper three (4/7, 2/7, 1/7).
inline double weighted15(const double* f) noexcept {
    // The weights sum to one, so four equal footages of 1.0 give 1.0.
    return 8.0 / 15.0 * f[0] + 4.0 / 15.0 * f[1] + 2.0 / 15.0 * f[2] + 1.0 / 15.0 * f[3];
}
// Skips f[0]; these weights also sum to one.
inline double weighted7(const double* f) noexcept { return 4.0 / 7.0 * f[1] + 2.0 / 7.0 * f[2] + 1.0 / 7.0 * f[3]; }

// Tremolo gain is kTremoloCentre + kTremoloSwing * output: an output of -1 gives 0.2, of +1 gives
// 1.0.
constexpr double kTremoloCentre = 0.6;
constexpr double kTremoloSwing = 0.4;

}  // namespace

double RZ::mixPercussive(const Signals& s) noexcept {
    double p = 0.0;
    if (percussiveOn) {
        const double* a = s.fromBankA;
        if (registerOn[kElectricPiano]) {
            p = registerFilters[kElectricPianoFilter].process(a[0]) * registerVolume[kElectricPiano];
            // The click input stays at 1.0 for as long as the countdown is positive, so the
            // key-click filter sees a step rather than a single impulse.
            const double click = keyClickCountdown > 0 ? 1.0 : 0.0;
            p += registerFilters[kKeyClickFilter].process(click) * keyClickLevel;
        }
        // Unlike weighted7, this mix takes the lower three footages a[0..2].
        const double m = 4.0 / 7.0 * a[0] + 2.0 / 7.0 * a[1] + 1.0 / 7.0 * a[2];
        if (registerOn[kClavi]) p += registerFilters[kClaviFilter].process(m) * registerVolume[kClavi];
        if (registerOn[kPiano]) p += registerFilters[kPianoFilter].process(m) * registerVolume[kPiano];
        if (registerOn[kHarmonics]) p += registerFilters[kHarmonicsFilter].process(a[3]) * registerVolume[kHarmonics];
        if (percTremolo) {
            tremolo.update();
            p *= kTremoloCentre + kTremoloSwing * tremolo.output[0];
        }
    }
    // Counts down on every sample, even with the Percussive section or Electric Piano off, so the
    // click's length is measured from its trigger.
    if (keyClickCountdown > 0) keyClickCountdown -= 1;
    // The tone filter is fed even when p is zero, so its state decays rather than freezing while
    // the section is off.
    return tonePercussive.process(p);
}

double RZ::mixEnsemble(const Signals& s) noexcept {
    double e = 0.0;
    if (ensembleOn) {
        const double a15 = weighted15(s.fromBankA), a7 = weighted7(s.fromBankA);
        const double b15 = weighted15(s.fromBankB), b7 = weighted7(s.fromBankB);
        const double c15 = weighted15(s.fromBankC), c7 = weighted7(s.fromBankC);
        double brassSource, x15, x7, v;
        // With Percussive on, bankA reaches the Ensemble only through Brass; every other mix below
        // takes bankB without bankA.
        if (percussiveOn) {
            brassSource = a15;
            x15 = b15;
            x7 = b7;
            v = b7 / 16.0;
        } else {
            // bankA joins the Ensemble under the swell envelope; the last term of v is the
            // square of the envelope level itself.
            const double f = swellEnvelope.getLevel();
            brassSource = a15 * f;
            x15 = a15 * f + b15;
            x7 = a7 * f + b7;
            v = b7 / 16.0 + 3.0 / 16.0 * (a15 * f + a7 * f) + 9.0 / 16.0 * f * f;
        }
        if (registerOn[kBrass]) {
            // The cutoff is truncated to an int before the brass filter is updated.
            const int cutoff = static_cast<int>(brassCutoffBase + brassEnvelopeIntensity * brassEnvelope.getLevel());
            brassFilter.update(cutoff);
            // Brass hears the average of its source and bankB's four-footage mix.
            e = brassFilter.process((brassSource + b15) * 0.5) * registerVolume[kBrass];
        }
        // The organ mixes one footage of bankC, one of bankB and v, weighted 1/7, 2/7 and 4/7.
        if (registerOn[kOrgan])
            e += registerVolume[kOrgan] * (registerFilters[kOrganLowFilter].process(s.fromBankC[0]) * (1.0 / 7.0) +
                                           registerFilters[kOrganMiddleFilter].process(s.fromBankB[2]) * (2.0 / 7.0) +
                                           registerFilters[kOrganHighFilter].process(v) * (4.0 / 7.0));
        // With Percussive on this is (b15 + c15) / 3, at most two thirds of full level.
        const double w = (x15 + c15) * (1.0 / 3.0);
        if (registerOn[kChorus]) e += registerFilters[kChorusRegisterFilter].process(w) * registerVolume[kChorus];
        if (registerOn[kStringsI]) e += registerFilters[kStringsIFilter].process(w) * registerVolume[kStringsI];
        if (registerOn[kStringsII])
            e += registerFilters[kStringsIIFilter].process((x7 + c7) * (1.0 / 3.0)) * registerVolume[kStringsII];
    }
    return toneEnsemble.process(e);
}
