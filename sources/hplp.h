#pragma once

#include <cmath>

#include "filter.h"

// A band-shaping register filter: an RBJ high-pass at f1, Q1 followed by an RBJ low-pass at
// f2, Q2. Every array holds one value per stage, the high-pass first.
class HPLP {
public:
    HPLP() noexcept = default;

    // Zeroes both frequencies and the history; the coefficients wait for the next set call.
    void setSampleRate(double sr) noexcept;
    void setFrequencies(double highPassHz, double lowPassHz) noexcept;
    void setQs(double highPassQ, double lowPassQ) noexcept;
    void calculateCoefficients() noexcept;
    double process(double x) noexcept;

    enum Stage { kHighPassStage = 0, kLowPassStage = 1, kStageCount = 2 };

private:
    // Lanes of filters take their coefficients and history from here.
    template <int Lanes>
    friend class HPLPLanes;

    // A tiny offset, alternating in sign, is taken off every history value as it is read so that
    // a decaying tail never sinks into denormal numbers.
    static constexpr double kAntiDenormal = 1e-13;

    double f1 = 0.0, f2 = 0.0;
    double Q1 = kButterworthQ, Q2 = kButterworthQ;
    double a1[kStageCount] = {}, a2[kStageCount] = {}, b0[kStageCount] = {}, b1[kStageCount] = {};
    double x1[kStageCount] = {}, x2[kStageCount] = {}, y1[kStageCount] = {}, y2[kStageCount] = {};
    double sampleRate = 44100.0;
    double antiDenormal = kAntiDenormal;

    static double readHistory(double stored, double offset) noexcept {
        return std::isfinite(stored) ? stored - offset : 0.0;
    }
    double runStage(int stage, double x, double offset) noexcept;
};

// The older history values were read through readHistory one sample earlier, so they are always
// finite: only the newest input and output need the check.
inline double HPLP::runStage(int s, double x, double offset) noexcept {
    const double px1 = readHistory(x1[s], offset);
    const double px2 = x2[s] - offset;
    const double py1 = readHistory(y1[s], offset);
    const double py2 = y2[s] - offset;
    const double y = b0[s] * (x + px2) + b1[s] * px1 + a1[s] * py1 + a2[s] * py2;
    x2[s] = px1;
    x1[s] = x;
    y2[s] = py1;
    y1[s] = y;
    return y;
}

inline double HPLP::process(double x) noexcept {
    const double offset = antiDenormal;
    antiDenormal = -antiDenormal;
    return runStage(kLowPassStage, runStage(kHighPassStage, x, offset), offset);
}
