#include "hplp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "filter.h"
#include "hplplanes.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.141592653589793;

HPLP makeFilter(double f1, double q1, double f2, double q2, double rate = kRate) {
    HPLP filter;
    filter.setSampleRate(rate);
    filter.setFrequencies(f1, f2);
    filter.setQs(q1, q2);
    return filter;
}

double toneGain(HPLP& filter, double hz) {
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < 2 * static_cast<int>(kRate); ++i) {
        const double x = std::sin(2.0 * kPi * hz * i / kRate);
        const double y = filter.process(x);
        if (i >= kRate) {
            in2 += x * x;
            out2 += y * y;
        }
    }
    return std::sqrt(out2 / in2);
}

TEST(HPLPTest, BlocksDC) {
    HPLP filter = makeFilter(90, kButterworthQ, 810, 1.4142135623730951);
    double out = 1.0;
    for (int i = 0; i < static_cast<int>(kRate); ++i) out = filter.process(1.0);
    EXPECT_LT(std::fabs(out), 1e-9);
}

TEST(HPLPTest, WideBandPassesAMidToneAtUnity) {
    HPLP filter = makeFilter(20, kButterworthQ, 18000, kButterworthQ);
    EXPECT_NEAR(toneGain(filter, 1000), 1.0, 0.005);
}

TEST(HPLPTest, NarrowBandStopsTonesOutsideIt) {
    HPLP filter = makeFilter(1000, kButterworthQ, 2000, kButterworthQ);  // the key-click band
    EXPECT_LT(toneGain(filter, 50), 0.005);
    EXPECT_LT(toneGain(filter, 15000), 0.03);
}

// The register filter is the plain high-pass at f1, Q1 followed by the plain low-pass at f2, Q2:
// both outputs agree on a noise burst and its decay, up to the register filter's tiny anti-denormal
// offset.
TEST(HPLPTest, IsTheCascadeOfThePlainHighPassAndLowPass) {
    struct Case {
        double rate, f1, q1, f2, q2;
    };
    const Case cases[] = {
        {44100, 90, kButterworthQ, 810, 1.4142135623730951},  // a narrow register band
        {48000, 833, kButterworthQ, 1023, 4.0},               // a resonant low-pass close above
        {96000, 20, 2.0, 18000, kButterworthQ},               // a wide band
        {22050, 160, kButterworthQ, 12000, kButterworthQ},    // a corner above Nyquist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f1);
        HPLP filter = makeFilter(c.f1, c.q1, c.f2, c.q2, c.rate);
        HighPass highPass;
        LowPass lowPass;
        for (Filter* plain : {static_cast<Filter*>(&highPass), static_cast<Filter*>(&lowPass)})
            plain->setSampleRate(c.rate);
        // The plain filters take their Q through 0.9 q + 0.1.
        highPass.setQ((c.q1 - 0.1) / 0.9);
        lowPass.setQ((c.q2 - 0.1) / 0.9);
        highPass.setCutoff(c.f1);
        lowPass.setCutoff(c.f2);
        unsigned noise = 12345;
        double largest = 0.0;
        for (int i = 0; i < 4000; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double x = i < 1000 ? static_cast<double>(noise >> 8) / (1u << 24) * 2.0 - 1.0 : 0.0;
            const double expected = lowPass.process(highPass.process(x));
            ASSERT_NEAR(filter.process(x), expected, 1e-9) << "sample " << i;
            largest = std::max(largest, std::fabs(expected));
        }
        EXPECT_GT(largest, 0.01) << "the band lets the burst through";
    }
}

// Measured responses: far from the other corner, a second-order corner passes its own frequency at
// a gain of its Q, and each slope falls by 12 dB per octave.
TEST(HPLPTest, MeasuredGainsMatchTheCornersAndSlopes) {
    struct Case {
        double f1, q1, f2, q2, probe, gain, tolerance;
    };
    const Case cases[] = {
        {100, kButterworthQ, 15000, kButterworthQ, 100, kButterworthQ, 0.01},  // high-pass corner
        {100, kButterworthQ, 15000, kButterworthQ, 25, 1.0 / 16, 0.004},       // two octaves below it
        {20, kButterworthQ, 1000, 4.0, 1000, 4.0, 0.08},                       // a resonant low-pass corner
        {20, kButterworthQ, 1000, kButterworthQ, 4000, 1.0 / 16, 0.004},       // two octaves above it
        {20, kButterworthQ, 18000, kButterworthQ, 1000, 1.0, 0.005},           // the middle of a wide band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        HPLP filter = makeFilter(c.f1, c.q1, c.f2, c.q2);
        EXPECT_NEAR(toneGain(filter, c.probe), c.gain, c.tolerance);
    }
}

TEST(HPLPTest, NaNInHistoryIsReadAsZero) {
    HPLP poisoned = makeFilter(160, kButterworthQ, 12000, kButterworthQ);
    HPLP fresh = makeFilter(160, kButterworthQ, 12000, kButterworthQ);
    poisoned.process(std::numeric_limits<double>::quiet_NaN());  // leaves NaN in the history
    for (int i = 0; i < 500; ++i) {
        const double x = std::sin(i * 0.1);
        ASSERT_NEAR(poisoned.process(x), fresh.process(x), 1e-9) << "sample " << i;
    }
}

TEST(HPLPTest, LowPassCornerAboveNyquistStaysStable) {
    // The clavi register's 12 kHz corner on a host running at 22050 Hz.
    HPLP filter = makeFilter(160, kButterworthQ, 12000, kButterworthQ, 22050);
    filter.process(1.0);
    double tail = 0.0;
    for (int i = 0; i < 22050; ++i) tail = std::fabs(filter.process(0.0));
    EXPECT_LT(tail, 1e-9);
}

// Filters stepped side by side give, lane by lane, the samples each filter gives alone, to the bit:
// with bad samples in the input, and with lanes switched off for a while, which must keep their
// history and anti-denormal sign as they were.
TEST(HPLPTest, LanesMatchSingleFiltersBitForBit) {
    struct Setting {
        double f1, q1, f2, q2;
    };
    const Setting kSettings[] = {{20, kButterworthQ, 18000, kButterworthQ},
                                 {1000, kButterworthQ, 2000, 4.0},
                                 {160, 0.5, 12000, kButterworthQ},
                                 {90, kButterworthQ, 810, 1.4142135623730951},
                                 {400, 2.0, 900, 0.6},
                                 {60, kButterworthQ, 30000, kButterworthQ}};
    constexpr int kLanes = 8;  // two groups, the last two lanes never loaded
    constexpr int kFilters = sizeof kSettings / sizeof kSettings[0];
    const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
    HPLP single[kFilters];
    HPLPLanes<kLanes> lanes;
    for (int f = 0; f < kFilters; ++f) {
        const Setting& s = kSettings[f];
        single[f] = makeFilter(s.f1, s.q1, s.f2, s.q2, 48000);
        single[f].process(0.25 * f);  // a history that is not all zeros
        lanes.load(f, single[f]);
    }
    for (int i = 0; i < 3000; ++i) {
        double in[kLanes] = {}, expected[kFilters];
        bool on[kFilters];
        for (int f = 0; f < kFilters; ++f) {
            on[f] = (i / (100 + 37 * f)) % 3 != 1;
            in[f] = i % (250 + f) == 7 ? kBad[(i + f) % 3] : std::sin(i * (0.05 + 0.3 * f));
            lanes.setOn(f, on[f]);
            if (on[f]) expected[f] = single[f].process(in[f]);
        }
        const Lane input[2] = {laneOf(in[0], in[1], in[2], in[3]), laneOf(in[4], in[5], in[6], in[7])};
        Lane output[2];
        lanes.process(input, output);
        for (int f = 0; f < kFilters; ++f) {
            if (!on[f]) continue;
            const double got = output[f / kLaneWidth][f % kLaneWidth];
            ASSERT_EQ(std::memcmp(&got, &expected[f], sizeof got), 0)
                << "filter " << f << " sample " << i << ": " << got << " != " << expected[f];
        }
    }
}

}  // namespace
