#include "filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.141592653589793;

// Ratio of output to input RMS for a steady sine (0 Hz is a constant 1) after the filter settles.
double gainAt(Filter& filter, double hz, double rate = kRate) {
    const int settle = static_cast<int>(rate / 2), measure = static_cast<int>(rate);
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < settle + measure; ++i) {
        const double x = hz == 0.0 ? 1.0 : std::sin(2.0 * kPi * hz * i / rate);
        const double y = filter.process(x);
        if (i >= settle) {
            in2 += x * x;
            out2 += y * y;
        }
    }
    return std::sqrt(out2 / in2);
}

TEST(FilterTest, ResponseAtProbeFrequencies) {
    enum Kind { kLow, kHigh };
    struct Case {
        const char* name;
        Kind kind;
        double cutoff;
        double q;  // passed to setQ; < 0 keeps the Q of setSampleRate
        double probe;
        double gain, tolerance;
    };
    const Case kCases[] = {
        {"low-pass passes DC at unity", kLow, 1000, -1, 0, 1.0, 1e-9},
        {"low-pass at its cutoff is down by Q", kLow, 1000, -1, 1000, kButterworthQ, 0.005},
        {"low-pass stops a tone far above", kLow, 500, -1, 10000, 0.0, 0.004},
        {"setQ maps q to 0.9 q + 0.1", kLow, 1000, 3.0, 1000, 2.8, 0.02},
        {"tone-filter Q", kLow, 1000, kButterworthQ, 1000, 0.7363961030678928, 0.005},
        {"high-pass blocks DC", kHigh, 1000, -1, 0, 0.0, 1e-9},
        {"high-pass passes a tone far above", kHigh, 500, -1, 10000, 1.0, 0.003},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Filter> filter;
        if (c.kind == kLow)
            filter = std::make_unique<LowPass>();
        else
            filter = std::make_unique<HighPass>();
        filter->setSampleRate(kRate);
        filter->setCutoff(c.cutoff);
        if (c.q >= 0) filter->setQ(c.q);
        EXPECT_NEAR(gainAt(*filter, c.probe), c.gain, c.tolerance);
    }
}

TEST(FilterTest, BaseFilterIsSilent) {
    Filter filter;
    filter.setCutoff(1000);
    EXPECT_EQ(gainAt(filter, 100), 0.0);
}

TEST(FilterTest, NaNInputIsTakenAsZero) {
    LowPass withNaN, withZero;
    for (LowPass* f : {&withNaN, &withZero}) f->setCutoff(2000);
    for (int i = 0; i < 200; ++i) {
        const double x = std::sin(i * 0.3);
        const double bad = i == 50 ? std::numeric_limits<double>::quiet_NaN() : x;
        const double good = i == 50 ? 0.0 : x;
        ASSERT_EQ(withNaN.process(bad), withZero.process(good)) << "sample " << i;
    }
}

TEST(FilterTest, InfiniteInputDoesNotLeaveTheFilterStuck) {
    // An infinity in the history would otherwise produce inf - inf = NaN on one sample and
    // +-inf on the next, for ever.
    LowPass filter;
    filter.setCutoff(2000);
    filter.process(std::numeric_limits<double>::infinity());
    double last = 1.0;
    for (int i = 0; i < 2000; ++i) {
        last = filter.process(0.0);
        ASSERT_TRUE(std::isfinite(last)) << "sample " << i;
    }
    EXPECT_EQ(last, 0.0);
}

TEST(FilterTest, SampleRateChangeKeepsTheNormalisedCutoffAndClearsTheRest) {
    const double q = 0.5;
    LowPass reference, changed;
    for (LowPass* f : {&reference, &changed}) {
        f->setSampleRate(kRate);
        f->setCutoff(1000);
        for (int i = 0; i < 100; ++i) f->process(1.0);
    }
    changed.setSampleRate(2 * kRate);
    EXPECT_EQ(changed.process(1.0), 0.0) << "coefficients are zeroed until recomputed";

    // Recomputing without a new cutoff uses the old normalised cutoff: the response equals a
    // filter that never saw the rate change.
    reference.clear();
    changed.clear();
    reference.setQ(q);
    changed.setQ(q);
    for (int i = 0; i < 300; ++i) {
        const double x = std::sin(i * 0.05) + (i % 7 == 0 ? 0.5 : 0.0);
        ASSERT_EQ(changed.process(x), reference.process(x)) << "sample " << i;
    }
}

TEST(FilterTest, CutoffAboveNyquistStaysStable) {
    // A tone filter at its highest setting on a host running at 22050 Hz.
    LowPass filter;
    filter.setSampleRate(22050);
    filter.setQ(kButterworthQ);
    filter.setCutoff(12000);
    double tail = 0.0;
    filter.process(1.0);
    for (int i = 0; i < 22050; ++i) tail = std::fabs(filter.process(0.0));
    EXPECT_LT(tail, 1e-9) << "the impulse response dies away";
    EXPECT_NEAR(gainAt(filter, 0.0, 22050), 1.0, 1e-9);
}

// Two filters side by side give, element by element, the samples each gives alone, to the bit:
// with bad samples, and across a change of coefficients that keeps the history.
TEST(FilterTest, PairMatchesTwoFiltersBitForBit) {
    LowPass low;
    HighPass high;
    for (Filter* f : {static_cast<Filter*>(&low), static_cast<Filter*>(&high)}) f->setSampleRate(48000);
    low.setCutoff(900);
    high.setCutoff(3000);
    high.setQ(0.3);
    FilterPair pair;
    pair.setCoefficients(low, high);
    const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e308};
    for (int i = 0; i < 4000; ++i) {
        if (i == 2000) {  // new corners, as a knob turned while sound passes
            low.setCutoff(5000);
            high.setCutoff(200);
            pair.setCoefficients(low, high);
        }
        const double x0 = i % 501 == 9 ? kBad[i % 3] : std::sin(i * 0.07);
        const double x1 = i % 433 == 5 ? kBad[(i + 1) % 3] : std::cos(i * 0.31);
        const double expected[2] = {low.process(x0), high.process(x1)};
        const FilterPair::Pair got = pair.process(FilterPair::Pair{x0, x1});
        for (int e = 0; e < 2; ++e) {
            const double value = got[e];
            ASSERT_EQ(std::memcmp(&value, &expected[e], sizeof value), 0)
                << "element " << e << " sample " << i << ": " << value << " != " << expected[e];
        }
    }
}

}  // namespace
