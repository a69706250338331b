#include "chorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// A chorus whose line clock does not move: ratio = centre * 0.875 + 0.125.
void holdClock(Chorus& chorus, double centre, double rate = kRate) {
    chorus.setCentre(centre);
    chorus.setDepth(0.0);
    chorus.clear();
    chorus.init(rate);
}

// Index of the first non-zero sample, or -1.
int firstNonZero(const std::vector<double>& signal) {
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0) return static_cast<int>(i);
    return -1;
}

// Runs left/right through the chorus, one tick of updates every `tick` samples.
void run(Chorus& chorus, const std::vector<double>& left, const std::vector<double>& right,
         std::vector<double>& outLeft, std::vector<double>& outRight, int tick = 44) {
    outLeft.assign(left.size(), 0.0);
    outRight.assign(left.size(), 0.0);
    for (size_t i = 0; i < left.size(); ++i) {
        if (i % tick == 0) chorus.update();
        const double in[2] = {left[i], right[i]};
        double out[2] = {0.0, 0.0};
        chorus.process(in, out);
        outLeft[i] = out[0];
        outRight[i] = out[1];
    }
}

std::vector<double> impulse(size_t length, size_t at = 0) {
    std::vector<double> signal(length, 0.0);
    signal[at] = 1.0;
    return signal;
}

TEST(ChorusTest, LinesHoldTwentyMillisecondsOfStages) {
    Chorus chorus;
    EXPECT_EQ(chorus.getStageCount(), 882);
    chorus.init(48000);
    EXPECT_EQ(chorus.getStageCount(), 960);
    chorus.init(22050);
    EXPECT_EQ(chorus.getStageCount(), 441);
}

TEST(ChorusTest, DepthZeroHoldsTheRatioAtCentreAndTheWetSignalStartsAfterTheLine) {
    Chorus chorus;
    chorus.lfo.setSpeed(6.0);
    // Leave noise in the lines first: clear() must silence them.
    std::vector<double> noise(20000), l, r;
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = std::sin(i * 1.7) * std::cos(i * 0.31);
    run(chorus, noise, noise, l, r);
    holdClock(chorus, 0.5);
    EXPECT_EQ(chorus.getRatio(), 0.5625);

    const std::vector<double> in = impulse(4000);
    run(chorus, in, in, l, r);
    EXPECT_EQ(chorus.getRatio(), 0.5625) << "the LFO no longer moves the clock";
    // The clock ticks every 0.5625 samples, so N stages hold 882 x 0.5625 = 496 samples.
    const double delay = chorus.getStageCount() * 0.5625;
    const int first = firstNonZero(l);
    EXPECT_NEAR(first, delay, 3.0);
    // The delayed impulse arrives with about the energy it went in with after both filters.
    double energy = 0.0;
    for (double v : l) energy += v * v;
    EXPECT_GT(energy, 0.1);
    EXPECT_EQ(l, r) << "both channels share the clock";
}

TEST(ChorusTest, RatioOneClocksOnceASampleAsAFixedDelayOfTheFilteredInput) {
    Chorus chorus;
    holdClock(chorus, 1.0);
    ASSERT_EQ(chorus.getRatio(), 1.0);

    // With one tick at the start of every sample the interpolation lands on its knots, so the
    // output is the input through both 7 kHz low-passes, N + 3 samples late.
    LowPass before, after;
    for (LowPass* f : {&before, &after}) {
        f->setSampleRate(kRate);
        f->setCutoff(7000);
    }
    const int n = chorus.getStageCount(), latency = n + 3;
    std::vector<double> in(3 * n), expected(3 * n, 0.0), l, r;
    for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(i * 0.05) + (i % 97 == 0 ? 1.0 : 0.0);
    for (size_t i = 0; i + latency < in.size(); ++i) expected[i + latency] = after.process(before.process(in[i]));
    run(chorus, in, in, l, r);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(l[i], expected[i], 1e-12) << "sample " << i;
}

TEST(ChorusTest, ChannelsAreIndependent) {
    Chorus both, leftOnly;
    for (Chorus* c : {&both, &leftOnly}) {
        c->lfo.setSpeed(2.0);
        c->setCentre(0.5);
        c->setDepth(0.8);
    }
    std::vector<double> signal(6000), silence(6000, 0.0), bl, br, ll, lr;
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(i * 0.02);
    std::vector<double> other(6000);
    for (size_t i = 0; i < other.size(); ++i) other[i] = std::cos(i * 0.13);
    run(both, signal, other, bl, br);
    run(leftOnly, signal, silence, ll, lr);
    EXPECT_EQ(bl, ll) << "channel 1 does not leak into channel 0";
    EXPECT_EQ(firstNonZero(lr), -1) << "channel 0 does not leak into channel 1";
    EXPECT_NE(firstNonZero(br), -1);
}

// A sample that is not a finite number enters either channel as 0, and only that channel.
TEST(ChorusTest, BadSamplesEnterAsZeroOnTheirOwnChannel) {
    const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
    std::vector<double> left(4000), right(4000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(i * 0.03);
        right[i] = std::cos(i * 0.07);
    }
    for (double bad : kBad) {
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(testing::Message() << bad << " on channel " << channel);
            Chorus poisoned, zeroed;
            for (Chorus* c : {&poisoned, &zeroed}) {
                c->lfo.setSpeed(3.0);
                c->setCentre(0.5);
                c->setDepth(0.7);
            }
            std::vector<double> badLeft = left, badRight = right, zeroLeft = left, zeroRight = right;
            (channel == 0 ? badLeft : badRight)[700] = bad;
            (channel == 0 ? zeroLeft : zeroRight)[700] = 0.0;
            std::vector<double> pl, pr, zl, zr;
            run(poisoned, badLeft, badRight, pl, pr);
            run(zeroed, zeroLeft, zeroRight, zl, zr);
            EXPECT_EQ(pl, zl);
            EXPECT_EQ(pr, zr);
        }
    }
}

TEST(ChorusTest, InitAtTheSameRateKeepsTheLines) {
    Chorus kept, reference;
    for (Chorus* c : {&kept, &reference}) holdClock(*c, 0.5);
    const std::vector<double> in = impulse(3000, 10);
    std::vector<double> kl, kr, rl, rr;
    std::vector<double> head(in.begin(), in.begin() + 500), tail(in.begin() + 500, in.end());
    run(kept, head, head, kl, kr);
    kept.init(kRate);  // the impulse is inside the line now
    std::vector<double> tl, tr;
    run(kept, tail, tail, tl, tr);
    kl.insert(kl.end(), tl.begin(), tl.end());
    run(reference, in, in, rl, rr);
    EXPECT_EQ(kl, rl);
    EXPECT_NE(firstNonZero(rl), -1);
}

TEST(ChorusTest, WithoutStagesTheOutputIsLeftUntouched) {
    const double kRates[] = {0.0, 10.0, -44100.0, std::numeric_limits<double>::quiet_NaN()};
    for (double rate : kRates) {
        SCOPED_TRACE(rate);
        Chorus chorus;
        chorus.init(rate);
        EXPECT_EQ(chorus.getStageCount(), 0);
        chorus.clear();
        const double in[2] = {1.0, -1.0};
        double out[2] = {7.0, -3.0};
        for (int i = 0; i < 100; ++i) {
            chorus.update();
            chorus.process(in, out);
        }
        EXPECT_EQ(out[0], 7.0);
        EXPECT_EQ(out[1], -3.0);

        chorus.init(kRate);  // lines come back with a usable rate
        EXPECT_EQ(chorus.getStageCount(), 882);
    }
}

TEST(ChorusTest, OutOfRangeSettingsKeepTheClockRunning) {
    struct Case {
        double centre, depth, ratio;
    };
    // The LFO sits near the top of its sweep here, so a large depth pushes the clock far out.
    const Case kCases[] = {{-2.0, 0.0, 0.125}, {3.0, 0.0, 1.0}, {0.5, 40.0, 1.0}, {0.5, -40.0, 0.125}};
    for (const Case& c : kCases) {
        Chorus chorus;
        chorus.setCentre(c.centre);
        chorus.setDepth(c.depth);
        chorus.update();
        EXPECT_EQ(chorus.getRatio(), c.ratio);
        const double in[2] = {1.0, 1.0};
        double out[2] = {0.0, 0.0};
        for (int i = 0; i < 100; ++i) chorus.process(in, out);  // returns: the clock advances
        EXPECT_TRUE(std::isfinite(out[0]));
    }
}

}  // namespace
