#pragma once

#include <cmath>

// The Q of a maximally flat (Butterworth) second-order response, 1/sqrt(2).
constexpr double kButterworthQ = 0.7071067811865476;

// Highest corner of any filter of ours, as a fraction of the sample rate: just below Nyquist.
// Tuned at or above Nyquist a biquad's poles leave the unit circle (and the brass filter's tangent
// turns negative), and the output grows without bound.
constexpr double kHighestCornerRatio = 0.49;

// Normalised angular frequency 2*pi*hz/sampleRate of a corner, kept between 0 and the highest
// corner. Without a positive sample rate the corner is 0.
double angularFrequency(double hz, double sampleRate) noexcept;

// The feedback half of an RBJ biquad, shared by every filter of the family: the poles depend only
// on the corner and Q, the response type only chooses the feed-forward coefficients.
struct BiquadPoles {
    double cosW;  // cos(w)
    double n;     // 1 / (1 + alpha), the normalisation of every coefficient
    double a1;    // 2 cos(w) * n, added as + a1 * y1
    double a2;    // (alpha - 1) * n, added as + a2 * y2

    static BiquadPoles of(double w, double q) noexcept;
};

// A value that is not a number (or is infinite) is replaced by 0 wherever a filter reads or
// stores a sample: one bad sample must not lock the filter in a state that never recovers.
inline double finiteOrZero(double x) noexcept { return std::isfinite(x) ? x : 0.0; }

// Second-order filter with one set of coefficients and its history. The derived classes decide
// the response by overriding calcCoeffs; the base is a filter that outputs silence.
class Filter {
public:
    Filter() noexcept = default;
    virtual ~Filter() = default;

    // Resets Q, coefficients and history. The normalised cutoff is kept: a cutoff set before a
    // rate change keeps its old normalised value until setCutoff is called again.
    void setSampleRate(double sr) noexcept;
    void setCutoff(double fc) noexcept;
    // The given q is mapped to 0.9 q + 0.1.
    void setQ(double q) noexcept;
    void clear() noexcept;
    double process(double x) noexcept;

    virtual void calcCoeffs() noexcept {}

    // For running the same filter on several signals at once.
    struct Coefficients {
        double b0, b1, a1, a2;
    };
    Coefficients coefficients() const noexcept { return {b0, b1, a1, a2}; }

protected:
    double w0 = 0.0;
    double Q = kButterworthQ;
    double sampleRate = 44100.0;
    double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

class LowPass : public Filter {
public:
    void calcCoeffs() noexcept override;
};

class HighPass : public Filter {
public:
    void calcCoeffs() noexcept override;
};

// b2 equals b0 for both responses, so the two ends of the input history share one product.
inline double Filter::process(double x) noexcept {
    x = finiteOrZero(x);
    const double y = finiteOrZero(b0 * (x + x2) + b1 * x1 + a1 * y1 + a2 * y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

// Two filters of the family side by side, element 0 and element 1, each with its own coefficients
// and history: every operation does to each element what Filter::process does to one filter.
class FilterPair {
public:
    typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

    // Takes the coefficients of two filters, for element 0 and element 1; the history is kept.
    void setCoefficients(const Filter& first, const Filter& second) noexcept;
    void clear() noexcept;
    Pair process(Pair x) noexcept;

private:
    Pair b0 = {}, b1 = {}, a1 = {}, a2 = {};
    Pair x1 = {}, x2 = {}, y1 = {}, y2 = {};
};

// A value is finite exactly when subtracting it from itself gives 0.
inline FilterPair::Pair FilterPair::process(Pair x) noexcept {
    const Pair zero = {0.0, 0.0};
    x = x - x == zero ? x : zero;
    Pair y = b0 * (x + x2) + b1 * x1 + a1 * y1 + a2 * y2;
    y = y - y == zero ? y : zero;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}
