/*
 * Holds the setters of the two-stage filter: each stores its pair of values and rebuilds both
 * stages through calculateCoefficients, while setSampleRate only clears state.
 */
#include "hplp.h"

void HPLP::setSampleRate(double sr) noexcept {
    f1 = f2 = 0.0;
    sampleRate = sr;
    for (int s = 0; s < kStageCount; ++s) x1[s] = x2[s] = y1[s] = y2[s] = 0.0;
    antiDenormal = kAntiDenormal;
}

void HPLP::setFrequencies(double highPassHz, double lowPassHz) noexcept {
    f1 = highPassHz;
    f2 = lowPassHz;
    calculateCoefficients();
}

void HPLP::setQs(double highPassQ, double lowPassQ) noexcept {
    Q1 = highPassQ;
    Q2 = lowPassQ;
    calculateCoefficients();
}

void HPLP::calculateCoefficients() noexcept {
    const BiquadPoles hp = BiquadPoles::of(angularFrequency(f1, sampleRate), Q1);
    a1[kHighPassStage] = hp.a1;
    a2[kHighPassStage] = hp.a2;
    // With a corner of 0, as after setSampleRate, cos = 1 and alpha = 0, so this stage gets b0 =
    // 1, b1 = -2, a1 = 2, a2 = -1.
    b0[kHighPassStage] = (1.0 + hp.cosW) / 2.0 * hp.n;
    b1[kHighPassStage] = -(1.0 + hp.cosW) * hp.n;

    const BiquadPoles lp = BiquadPoles::of(angularFrequency(f2, sampleRate), Q2);
    a1[kLowPassStage] = lp.a1;
    a2[kLowPassStage] = lp.a2;
    b0[kLowPassStage] = (1.0 - lp.cosW) / 2.0 * lp.n;
    b1[kLowPassStage] = (1.0 - lp.cosW) * lp.n;
}
