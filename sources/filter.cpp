/*
 * Turns a corner and Q into RBJ biquad coefficients: angularFrequency clamps and normalises the
 * corner, BiquadPoles::of gives the feedback terms, and each response's calcCoeffs adds its
 * feed-forward terms. Setters recompute at once; FilterPair copies two filters' finished
 * coefficients.
 */
#include "filter.h"

#include <algorithm>

namespace {
constexpr double kTwoPi = 6.283185307179586;
// setQ maps its argument onto 0.1 .. 1 for arguments in 0 .. 1.
constexpr double kQScale = 0.9;
constexpr double kQFloor = 0.1;
}  // namespace

double angularFrequency(double hz, double sampleRate) noexcept {
    // Also catches NaN and zero rates, avoiding a division by zero.
    if (!(sampleRate > 0.0)) return 0.0;
    // At 44100 Hz a 30000 Hz corner clamps to 21609 Hz, giving w = 0.98 pi.
    return kTwoPi * std::clamp(hz, 0.0, kHighestCornerRatio * sampleRate) / sampleRate;
}

BiquadPoles BiquadPoles::of(double w, double q) noexcept {
    const double alpha = std::sin(w) / (2.0 * q);
    const double cosW = std::cos(w);
    const double n = 1.0 / (1.0 + alpha);
    // a1 and a2 carry the opposite sign of RBJ's a1/a0 and a2/a0, so process adds them.
    return {cosW, n, 2.0 * cosW * n, (alpha - 1.0) * n};
}

void Filter::setSampleRate(double sr) noexcept {
    sampleRate = sr;
    Q = kButterworthQ;
    a1 = a2 = b0 = b1 = 0.0;
    clear();
}

void Filter::setCutoff(double fc) noexcept {
    w0 = angularFrequency(fc, sampleRate);
    calcCoeffs();
}

void Filter::setQ(double q) noexcept {
    // Example: q = 0 gives 0.1, q = 1 gives 1.0.
    Q = kQScale * q + kQFloor;
    calcCoeffs();
}

void Filter::clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }

void LowPass::calcCoeffs() noexcept {
    const BiquadPoles poles = BiquadPoles::of(w0, Q);
    a1 = poles.a1;
    a2 = poles.a2;
    b1 = (1.0 - poles.cosW) * poles.n;
    b0 = b1 / 2.0;
}

void HighPass::calcCoeffs() noexcept {
    const BiquadPoles poles = BiquadPoles::of(w0, Q);
    a1 = poles.a1;
    a2 = poles.a2;
    b1 = -(1.0 + poles.cosW) * poles.n;
    b0 = -b1 / 2.0;
}

void FilterPair::setCoefficients(const Filter& first, const Filter& second) noexcept {
    const Filter::Coefficients c0 = first.coefficients(), c1 = second.coefficients();
    b0 = Pair{c0.b0, c1.b0};
    b1 = Pair{c0.b1, c1.b1};
    a1 = Pair{c0.a1, c1.a1};
    a2 = Pair{c0.a2, c1.a2};
}

void FilterPair::clear() noexcept { x1 = x2 = y1 = y2 = Pair{0.0, 0.0}; }
