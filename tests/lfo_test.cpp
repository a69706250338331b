#include "lfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The phases start a third of a cycle apart, from the constant 0.333.
constexpr double kStartPhases[3] = {-1.0, -0.333, 0.333};

double triangleAt(double phase) {
    // Fold into -1..1 (two units per cycle) and read the triangle: +1 at +-1, -1 at 0.
    const double folded = phase - 2.0 * std::floor((phase + 1.0) / 2.0);
    return 2.0 * std::fabs(folded) - 1.0;
}

TEST(LFOTest, OutputsFollowTheTriangleOfTheStartingPhasesOneStepLate) {
    struct Case {
        const char* name;
        double rate, speed;
        double increment;  // phase units per update
    };
    const Case kCases[] = {
        {"speed 0 holds the outputs", 1000.0, 0.0, 0.0},
        {"quarter cycle per update", 4.0, 1.0, 0.5},
        {"increment that never lands on 1", 1000.0, 37.0, 0.074},
        {"vibrato-like rate", 1000.0, 5.5, 0.011},
        {"no update rate holds still", 0.0, 3.0, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LFO lfo;
        lfo.setSpeed(c.speed);
        lfo.setSampleRate(c.rate);
        for (int n = 0; n < 500; ++n) {
            lfo.update();
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(lfo.output[k], triangleAt(kStartPhases[k] + n * c.increment), 1e-9)
                    << "update " << n << " output " << k;
            }
        }
    }
}

TEST(LFOTest, PhaseReachingExactlyOneWrapsByTwoUnits) {
    LFO lfo;
    lfo.setSampleRate(4.0);
    lfo.setSpeed(1.0);  // half a unit per update: phase 0 goes -1, -0.5, 0, 0.5, 1 -> -1, ...
    const double kExpected[] = {1.0, 0.0, -1.0, 0.0, 1.0, 0.0, -1.0, 0.0, 1.0, 0.0, -1.0, 0.0};
    for (double expected : kExpected) {
        lfo.update();
        EXPECT_EQ(lfo.output[0], expected);
    }
}

TEST(LFOTest, SpeedChangeTakesEffectFromTheCurrentPhase) {
    LFO lfo;
    lfo.setSampleRate(10.0);
    lfo.setSpeed(1.0);  // 0.2 units per update
    lfo.update();       // phase 0: -1 -> -0.8
    lfo.setSpeed(0.0);
    for (int n = 0; n < 3; ++n) {
        lfo.update();
        EXPECT_NEAR(lfo.output[0], triangleAt(-0.8), 1e-12);
    }
}

}  // namespace
