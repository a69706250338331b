#include "hplp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

// Reference arithmetic written out: every history value is read as (stored - d), the sign of d
// alternating from +1e-13, and the shifted history keeps the values as read.
TEST(HPLPTest, MatchesTheBiquadArithmetic) {
    const double rate = 48000, f[2] = {833, 1023}, q[2] = {kButterworthQ, 4.0};
    HPLP filter = makeFilter(f[0], q[0], f[1], q[1], rate);

    double b0[2], b1[2], a1[2], a2[2];
    for (int s = 0; s < 2; ++s) {
        const double w = 2.0 * kPi * f[s] / rate, alpha = std::sin(w) / (2.0 * q[s]);
        const double n = 1.0 / (1.0 + alpha), c = std::cos(w);
        a1[s] = 2.0 * c * n;
        a2[s] = (alpha - 1.0) * n;
        b0[s] = (s == 0 ? (1.0 + c) : (1.0 - c)) / 2.0 * n;
        b1[s] = (s == 0 ? -(1.0 + c) : (1.0 - c)) * n;
    }
    double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    double d = 1e-13;
    const double kInput[] = {1.0, 0.5, -0.25, 0.0, 0.75, -1.0, 0.0, 0.0};
    for (double x : kInput) {
        double v = x;
        for (int s = 0; s < 2; ++s) {
            const double px1 = x1[s] - d, px2 = x2[s] - d, py1 = y1[s] - d, py2 = y2[s] - d;
            const double y = b0[s] * (v + px2) + b1[s] * px1 + a1[s] * py1 + a2[s] * py2;
            x2[s] = px1;
            x1[s] = v;
            y2[s] = py1;
            y1[s] = y;
            v = y;
        }
        d = -d;
        const double out = filter.process(x);
        ASSERT_TRUE(std::isfinite(out));
        EXPECT_DOUBLE_EQ(out, v);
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
