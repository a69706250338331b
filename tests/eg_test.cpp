/*
 * Checks the EG envelope generator by stepping it with one update() per sample at 44.1 kHz and
 * counting samples until its state changes. Stage lengths are compared with segmentSeconds() at
 * several knob positions. Other tests cover the decay toward sustain, restarts during release or
 * through zero, setters taking effect mid-stage, very low or invalid sample rates, and a stop
 * before any level has built up. The last test runs copies of the same envelopes through EGLanes
 * and requires the lanes to give, bit for bit, what each envelope's own update() gives.
 */
#include "eg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "eglanes.h"

namespace {

constexpr double kRate = 44100.0;

// Seconds a full segment takes at knob position x.
double segmentSeconds(double x) { return 1.0 / (std::pow(5.0, 3.3 - 7.5 * x) + 0.05); }

// Builds an envelope with every knob set at kRate; throughZero chooses whether a start while still
// sounding first falls to zero.
EG envelope(double attack, double decay, double sustain, double release, bool throughZero = false) {
    EG eg;
    eg.setSampleRate(kRate);
    eg.setAttack(attack);
    eg.setDecay(decay);
    eg.setSustain(sustain);
    eg.setRelease(release);
    eg.setRetriggerThroughZero(throughZero);
    return eg;
}

// Updates until the condition holds; returns the number of updates, or -1 after a minute.
long samplesUntil(EG& eg, const std::function<bool(const EG&)>& done) {
    // n counts updates, including the one that met the condition; 60 s at 44.1 kHz caps the search
    // at 2,646,000 updates.
    for (long n = 1; n <= 60 * static_cast<long>(kRate); ++n) {
        eg.update();
        if (done(eg)) return n;
    }
    return -1;
}

bool leftAttack(const EG& eg) { return eg.getState() != EG::Attack; }
bool isIdle(const EG& eg) { return !eg.isOn(); }

// A fatal assertion here returns only from this helper, so the calling test carries on.
void runToSustain(EG& eg) {
    eg.start();
    ASSERT_GT(samplesUntil(eg, leftAttack), 0);
}

}  // namespace

// Worked example: segmentSeconds(0.5) = 1 / (5^−0.45 + 0.05) ≈ 1 / 0.535 ≈ 1.87 s. Attack at knob
// 0 follows a separate floor, 1/10^2.3 ≈ 5.0 ms, rather than segmentSeconds(0) ≈ 4.9 ms.
TEST(EG, StagesTakeTheDurationsOfTheirKnobs) {
    struct Case {
        const char* stage;
        double knob;
        double seconds;
    } const kCases[] = {
        {"attack", 0.1, segmentSeconds(0.1)},       {"attack", 0.5, segmentSeconds(0.5)},
        {"attack", 0.0, 1.0 / std::pow(10.0, 2.3)},  // 5.0 ms
        {"release", 0.0, segmentSeconds(0.0)},       // 4.9 ms
        {"release", 1.0, segmentSeconds(1.0)},       // 19.5 s
        {"fall", 0.1, segmentSeconds(0.1)},          // 16.5 ms through zero at the decay rate
    };
    for (const Case& c : kCases) {
        const std::string stage = c.stage;
        long samples = -1;
        // Attack is timed up to the update that leaves Attack, and that update must land on
        // exactly 1.0.
        if (stage == "attack") {
            EG eg = envelope(c.knob, 0.5, 1.0, 0.5);
            eg.start();
            samples = samplesUntil(eg, leftAttack);
            EXPECT_EQ(eg.getLevel(), 1.0);
        } else if (stage == "release") {
            // Sustain is 1.0 so the release starts from the top. It is timed from stop() until
            // isOn() turns false, at exactly 0.
            EG eg = envelope(0.0, 0.5, 1.0, c.knob);
            runToSustain(eg);
            eg.stop();
            samples = samplesUntil(eg, isIdle);
            EXPECT_EQ(eg.getLevel(), 0.0);
        } else {
            // With throughZero set, a second start from sustain first falls in the Decay state at
            // the decay knob's rate. The fall is timed until Attack returns, by which point the
            // level has reached zero or below.
            EG eg = envelope(0.0, c.knob, 1.0, 0.5, true);
            runToSustain(eg);
            eg.start();
            EXPECT_EQ(eg.getState(), EG::Decay);
            samples = samplesUntil(eg, [](const EG& e) { return e.getState() == EG::Attack; });
            EXPECT_LE(eg.getLevel(), 0.0);
        }
        // Each duration must be within 3% of its expected value: 16.5 ms is about 728 samples, so
        // the margin is about ±22 samples.
        EXPECT_NEAR(samples / kRate, c.seconds, c.seconds * 0.03) << stage << " " << c.knob;
    }
    EXPECT_NEAR(segmentSeconds(0.0), 0.0049, 0.0001);
    EXPECT_NEAR(segmentSeconds(0.5), 1.87, 0.01);
}

TEST(EG, DecayApproachesSustainAndStaysOn) {
    // Decay knob 0 reaches sustain well within the second of updates. There is no separate sustain
    // state, so the envelope stays in Decay.
    EG eg = envelope(0.0, 0.0, 0.5, 0.1);
    runToSustain(eg);
    for (int i = 0; i < 44100; ++i) eg.update();
    EXPECT_NEAR(eg.getLevel(), 0.5, 1e-9);
    EXPECT_EQ(eg.getState(), EG::Decay);
    eg.setSustain(0.2);  // a new sustain level is the target at once
    for (int i = 0; i < 44100; ++i) eg.update();
    EXPECT_NEAR(eg.getLevel(), 0.2, 1e-9);
    EXPECT_TRUE(eg.isOn());
}

TEST(EG, StartDuringReleaseAttacksFromTheCurrentLevel) {
    // 20000 samples (about 0.45 s) into the release, the level must lie between 0.1 and 0.9, so
    // the restart begins mid-way. Its first update then rises by under 0.01 instead of jumping.
    EG eg = envelope(0.3, 0.0, 1.0, 0.5);
    runToSustain(eg);
    eg.stop();
    for (int i = 0; i < 20000; ++i) eg.update();
    const double released = eg.getLevel();
    ASSERT_GT(released, 0.1);
    ASSERT_LT(released, 0.9);
    eg.start();
    EXPECT_EQ(eg.getState(), EG::Attack);
    eg.update();
    EXPECT_GT(eg.getLevel(), released);
    EXPECT_LT(eg.getLevel(), released + 0.01);
}

TEST(EG, RetriggerThroughZeroFallsToZeroThenAttacks) {
    EG eg = envelope(0.1, 0.05, 1.0, 0.2, true);
    runToSustain(eg);
    eg.start();
    double lowest = 1.0;
    bool reachedTopAgain = false;
    // The loop ends on the first sample back at exactly 1.0 after the level has gone to zero or
    // below; the dip may go at most 0.01 under zero.
    for (int i = 0; i < 44100 && !reachedTopAgain; ++i) {
        eg.update();
        lowest = std::min(lowest, eg.getLevel());
        reachedTopAgain = lowest <= 0.0 && eg.getLevel() == 1.0;
    }
    EXPECT_LE(lowest, 0.0);
    EXPECT_GT(lowest, -0.01);
    EXPECT_TRUE(reachedTopAgain);
    // From silence the flag changes nothing: the start attacks at once.
    EG silent = envelope(0.1, 0.05, 1.0, 0.2, true);
    silent.start();
    EXPECT_EQ(silent.getState(), EG::Attack);
}

TEST(EG, SettersChangeOnlyTheStageInProgress) {
    // Three copies of one envelope, all in Attack. Changing decay and release mid-attack must
    // leave the level identical on every sample. A new attack knob takes hold at once: that copy
    // reaches 1.0 within 1000 samples while the unchanged one is still below 0.1.
    EG reference = envelope(0.5, 0.5, 1.0, 0.5);
    EG otherStages = reference;
    EG ownStage = reference;
    reference.start();
    otherStages.start();
    ownStage.start();
    otherStages.setDecay(0.0);
    otherStages.setRelease(0.0);
    ownStage.setAttack(0.0);
    for (int i = 0; i < 1000; ++i) {
        reference.update();
        otherStages.update();
        ownStage.update();
        ASSERT_EQ(otherStages.getLevel(), reference.getLevel()) << i;
    }
    EXPECT_EQ(ownStage.getLevel(), 1.0);
    EXPECT_LT(reference.getLevel(), 0.1);
}

TEST(EG, StopWithoutLevelGoesIdleAtOnce) {
    EG eg = envelope(0.5, 0.5, 1.0, 0.5);
    EXPECT_FALSE(eg.isOn());
    eg.start();
    EXPECT_TRUE(eg.isOn());
    // Stopping at level 0 ends the envelope at once instead of running a release.
    eg.stop();  // level still 0
    EXPECT_FALSE(eg.isOn());
    eg.update();
    EXPECT_EQ(eg.getLevel(), 0.0);
}

TEST(EG, StagesStayBoundedAndEndAtVeryLowSampleRates) {
    // Rates of zero and below are included. With every knob at 0, 100 updates must settle on
    // sustain, and 100 more after stop must end idle at exactly 0, so no stage may stall at any of
    // these rates.
    for (double rate : {100.0, 10.0, 0.0, -44100.0}) {
        EG eg;
        eg.setSampleRate(rate);
        eg.setAttack(0.0);
        eg.setDecay(0.0);
        eg.setSustain(0.5);
        eg.setRelease(0.0);
        eg.start();
        for (int i = 0; i < 100; ++i) eg.update();
        EXPECT_NEAR(eg.getLevel(), 0.5, 1e-12) << rate;
        eg.stop();
        for (int i = 0; i < 100; ++i) eg.update();
        EXPECT_FALSE(eg.isOn()) << rate;
        EXPECT_EQ(eg.getLevel(), 0.0) << rate;
    }
}

// Envelopes stepped side by side give, sample by sample, the levels that EG::update() gives each
// alone, to the bit, through stage ends, releases and runs of every length; a lane left without an
// envelope holds 0. Like the sample loop, the lanes are loaded again after the envelopes are
// changed from outside.
TEST(EG, LanesStepEachEnvelopeAsItsOwnUpdateDoes) {
    struct Setting {
        double attack, decay, sustain, release;
        // A `started` value of false leaves the sixth envelope silent throughout.
        bool throughZero, started;
    };
    // The first four fill one vector and all move, with no stage end in reach once their attacks
    // are over; the rest share another with an envelope never started and two empty lanes.
    const Setting kSettings[] = {{0.0, 0.3, 0.5, 0.1, false, true},  {0.1, 0.1, 0.9, 0.3, false, true},
                                 {0.05, 0.2, 0.8, 0.1, false, true}, {-0.2, 0.0, 0.7, 0.05, false, true},
                                 {0.05, 0.05, 0.0, 0.0, true, true}, {0.1, 0.6, 0.0, 0.2, false, false}};
    constexpr int kEnvelopes = sizeof kSettings / sizeof kSettings[0];
    constexpr int kRun = 16;
    // `alone` is stepped by update(), while `inLanes` changes only through the lanes. Both start
    // equal because each copy is made after the start.
    EG alone[kEnvelopes], inLanes[kEnvelopes];
    for (int e = 0; e < kEnvelopes; ++e) {
        const Setting& s = kSettings[e];
        alone[e] = envelope(s.attack, s.decay, s.sustain, s.release, s.throughZero);
        if (s.started) alone[e].start();
        inLanes[e] = alone[e];
    }
    // Eight lanes with runs of up to kRun samples; `levels` holds one row per lane, aligned to 32
    // bytes.
    EGLanes<8, kRun> lanes;
    alignas(32) double levels[8][kRun];
    // Run lengths between 1 and 16 cover short and full runs. The first 150 blocks come to 1164
    // samples, so stop() lands about 26 ms in.
    const int kRunLengths[] = {16, 3, 1, 7, 16, 5, 12, 2};
    for (int block = 0; block < 400; ++block) {
        if (block == 150) {
            for (EG& eg : alone) eg.stop();
            for (EG& eg : inLanes) eg.stop();
        }
        // Multiples of 50 and block 151 reload. Block 150's reload comes after the stop above, so
        // the lanes see the stopped envelopes.
        if (block == 151 || block % 50 == 0) {  // reloaded after a change, and now and then anyway
            for (int e = 0; e < kEnvelopes; ++e) lanes.load(e, &inLanes[e]);
            lanes.seal(kEnvelopes, levels);
        }
        const int n = kRunLengths[block % 8];
        lanes.run(n, levels);
        // store() writes the lanes' state back into inLanes, which the checks below compare with
        // the lone envelopes.
        lanes.store();
        for (int i = 0; i < n; ++i) {
            for (int e = 0; e < kEnvelopes; ++e) {
                alone[e].update();
                const double expected = alone[e].getLevel();
                // memcmp compares the bits, so a different sign of zero or any rounding difference
                // fails.
                ASSERT_EQ(std::memcmp(&levels[e][i], &expected, sizeof expected), 0)
                    << "envelope " << e << " block " << block << " sample " << i;
            }
            // Lanes past the sixth envelope must hold 0.0 on every sample.
            for (int lane = kEnvelopes; lane < 8; ++lane) ASSERT_EQ(levels[lane][i], 0.0);
        }
        for (int e = 0; e < kEnvelopes; ++e) {
            ASSERT_EQ(inLanes[e].getState(), alone[e].getState()) << "envelope " << e << " block " << block;
            ASSERT_EQ(inLanes[e].getLevel(), alone[e].getLevel()) << "envelope " << e << " block " << block;
        }
    }
}
