#pragma once

#include <algorithm>
#include <cmath>

#include "oscbank.h"

// Brass filter: a two-pole low-pass of zero-delay-feedback one-pole sections, with a one-pole
// high-pass in its resonance feedback path and a clipped feedback sum. The cutoff is a pitch
// index, so an envelope can sweep it in musical steps.
class VCF {
public:
    // tan(pi f / sample rate) of the cutoff f of every pitch index, for one sample rate.
    struct TanTable {
        explicit TanTable(double sampleRate);
        double freq2tanW[kPitchIndexCount];
    };

    struct Coefficients {
        double alpha0, G, beta2, beta3, k;
    };

    VCF();

    // Takes the shared cutoff table of this rate; the filter state is kept. Not for the audio
    // thread.
    void setSampleRate(double sampleRate);
    // Resonance 0..1.
    void setPeak(double p) noexcept;
    // Cutoff as a pitch index, clamped to the table; recomputes only when something changed.
    void update(int index) noexcept;
    double process(double x) noexcept;

    Coefficients coefficients() const noexcept { return {alpha0, G, beta2, beta3, k}; }

private:
    static constexpr double kPositiveFeedbackGain = 1.17;
    static constexpr double kFeedbackLimit = 4.0;

    const TanTable* table;
    double alpha0 = 0.0;
    double G = 1.0;
    double beta2 = 1.0;
    double beta3 = 1.0;
    double k = 0.01;
    bool changed = true;
    int lastIndex = -1;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    // Added to the states with alternating sign so they never decay into denormals.
    double antiDenormal = 1e-13;
};

inline void VCF::update(int index) noexcept {
    if (!changed && index == lastIndex) return;
    lastIndex = index;
    changed = false;
    const double g = table->freq2tanW[std::clamp(index, 0, kMaxPitchIndex)];
    G = g / (1.0 + g);
    alpha0 = 1.0 / (1.0 - k * G + k * G * G);
    beta2 = (k - k * G) / (1.0 + g);
    beta3 = -1.0 / (1.0 + g);
}

inline double VCF::process(double x) noexcept {
    if (!std::isfinite(x)) x = 0.0;  // one bad sample must not poison the states for good
    const double d = antiDenormal;
    antiDenormal = -antiDenormal;
    const double a = s1 + d;
    const double b = s2 + d;
    const double c = s3 + d;

    const double e1 = (x - a) * G;
    const double lp = a + e1;

    double r = beta2 * b + beta3 * c;
    if (r > 0.0) r = kPositiveFeedbackGain * r;
    r = std::clamp(r, -kFeedbackLimit, kFeedbackLimit);

    const double u = (lp + r) * alpha0;
    const double e2 = (u - b) * G;
    const double y = b + e2;
    s1 = lp + e1;
    s2 = y + e2;

    const double e3 = (k * y - c) * G;
    s3 = c + 2.0 * e3;
    return y;
}
