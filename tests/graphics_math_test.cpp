// The stock controls' arithmetic, driven with numbers: frames, drags, wheel steps, slider
// positions, switch stepping, scale limits and the corner drag; and the UTF-8 repair texts go through.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IControlMath.h"
#include "IPlugParameter.h"
#include "IUTF8.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace {

// Quiet NaN for the frame cases, where an undefined value lands on frame 1.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GraphicsMath, FrameChoiceRoundsToTheNearestFrame) {
    struct Case {
        double value;
        int frames;
        int frame;
    } const kCases[] = {
        {0.0, 65, 1},  {1.0, 65, 65}, {0.5, 65, 33}, {0.0078, 65, 1}, {0.0079, 65, 2},
        {0.5, 2, 2},   {0.49, 2, 1},  {1.0, 2, 2},   {0.7, 1, 1},     {0.3, 0, 1},
        {-0.5, 65, 1}, {1.5, 65, 65}, {kNaN, 65, 1}, {0.25, 3, 2},    {0.24, 3, 1},
    };
    for (const Case& c : kCases) EXPECT_EQ(FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}

// The expectations match start − dY / (height × gearing), clamped to 0 to 1, with fine mode
// multiplying the gearing by ten. For example, 0.5 dragged 50 px down on a 100 px knob at gearing
// 4 is 0.5 − 50/400 = 0.375. A zero height or a NaN movement leaves the start value.
TEST(GraphicsMath, KnobDragGearing) {
    struct Case {
        double start;
        float dY;
        float height;
        double gearing;
        bool fine;
        double expected;
    } const kCases[] = {
        {0.0, -400.f, 100.f, 4.0, false, 1.0},  // four heights up sweeps the range
        {0.0, -100.f, 100.f, 4.0, false, 0.25},       {0.5, 50.f, 100.f, 4.0, false, 0.375},  // downwards lowers
        {0.0, -100.f, 100.f, 4.0, true, 0.025},                                               // fine: gearing 40
        {0.0, -400.f, 100.f, 4.0, true, 0.1},         {0.9, -200.f, 100.f, 4.0, false, 1.0},  // clamped at the top
        {0.1, 200.f, 100.f, 4.0, false, 0.0},                                                 // and at the bottom
        {0.4, -100.f, 0.f, 4.0, false, 0.4},                                                  // no height, no movement
        {0.4, std::nanf(""), 100.f, 4.0, false, 0.4}, {0.0, -184.f, 184.f, 1.0, false, 1.0},
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(DragValue(c.start, c.dY, c.height, c.gearing, c.fine), c.expected, 1e-12)
            << c.start << " dy " << c.dY << " fine " << c.fine;
}

// Each wheel unit moves 0.01, or 0.001 when fine, and the result clamps: 0.995 + 0.01 stops at 1,
// and 0.5 with −3 fine units gives 0.497.
TEST(GraphicsMath, WheelStepsCoarseAndFine) {
    struct Case {
        double start;
        float delta;
        bool fine;
        double expected;
    } const kCases[] = {
        {0.5, 1.f, false, 0.51},  {0.5, -1.f, false, 0.49},   {0.5, 1.f, true, 0.501}, {0.5, -3.f, true, 0.497},
        {0.995, 1.f, false, 1.0}, {0.002, -1.f, true, 0.001}, {0.0, -1.f, false, 0.0},
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(WheelValue(c.start, c.delta, c.fine), c.expected, 1e-12) << c.start << " " << c.delta;
}

TEST(GraphicsMath, SteppedParametersMoveAndSnapByWholeSteps) {
    IParam octave;
    octave.InitInt("Octave", 0, -2, 2);  // five steps: normalised 0, .25, .5, .75, 1
    IParam level;
    level.InitDouble("Level", 0.0, 0.0, 1.0, 0.01);

    // With five steps, one step is 0.25 normalised. A count of −7 from 0.5 still lands on 0.25,
    // one step down, and steps past either end stay at 0 or 1.
    EXPECT_DOUBLE_EQ(StepValue(octave, 0.5, 1), 0.75);
    EXPECT_DOUBLE_EQ(StepValue(octave, 0.5, -7), 0.25);
    EXPECT_DOUBLE_EQ(StepValue(octave, 1.0, 1), 1.0);
    EXPECT_DOUBLE_EQ(StepValue(octave, 0.0, -1), 0.0);

    struct Case {
        double in;
        double snapped;
    } const kSnaps[] = {{0.1, 0.0}, {0.13, 0.25}, {0.6, 0.5}, {0.9, 1.0}};
    // Snapping goes to the nearest quarter: 0.13 lies past the midpoint 0.125 and goes to 0.25,
    // while 0.1 goes back to 0.
    for (const Case& c : kSnaps) EXPECT_DOUBLE_EQ(SnapToParamStep(&octave, c.in), c.snapped) << c.in;
    EXPECT_DOUBLE_EQ(SnapToParamStep(&level, 0.1234), 0.1234);  // not flagged as stepped
    EXPECT_DOUBLE_EQ(SnapToParamStep(nullptr, 0.1234), 0.1234);
}

TEST(GraphicsMath, SliderPositionClampsAndRoundsToThousandths) {
    // A vertical track: bottom (200) is 0, top (16) is 1.
    struct Case {
        float pos;
        double expected;
    } const kCases[] = {
        {200.f, 0.0}, {16.f, 1.0}, {108.f, 0.5}, {-50.f, 1.0}, {400.f, 0.0}, {150.f, 0.272}, {150.1f, 0.271},
    };
    // The expected values are (200 − pos) / 184, clamped and rounded to three decimals: 150 gives
    // 50/184 = 0.2717, so 0.272, while 150.1 gives 0.2712, so 0.271.
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(SliderValueAtPosition(c.pos, 200.f, 16.f), c.expected) << c.pos;
    // A track whose two ends are equal, and a NaN position, both give 0.
    EXPECT_EQ(SliderValueAtPosition(5.f, 10.f, 10.f), 0.0);
    EXPECT_EQ(SliderValueAtPosition(std::nanf(""), 0.f, 10.f), 0.0);
}

TEST(GraphicsMath, SwitchStepsAndWrapsAfterTheLastFrame) {
    struct Case {
        double value;
        int frames;
        double next;
    } const kCases[] = {
        {0.0, 2, 1.0}, {1.0, 2, 0.0}, {0.0, 3, 0.5}, {0.5, 3, 1.0},    {1.0, 3, 0.0},
        {0.0, 1, 1.0}, {1.0, 1, 0.0}, {0.0, 0, 1.0}, {0.9995, 2, 0.0},
    };
    // Each press adds 1 / (frames − 1), and the last frame wraps to 0. With 0 or 1 frames the
    // value toggles between 0 and 1, and 0.9995 on two frames already counts as the last frame.
    for (const Case& c : kCases)
        EXPECT_DOUBLE_EQ(NextSwitchValue(c.value, c.frames), c.next) << c.value << "/" << c.frames;
    // Four frames: thirds add up to a hair above 1, which still counts as the last frame.
    double value = 0.0;
    for (int press = 1; press <= 3; ++press) value = NextSwitchValue(value, 4);
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(NextSwitchValue(value, 4), 0.0);
}

TEST(GraphicsMath, ScalesStayWithinTheirLimits) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float scale;
        float expected;
    } const kCases[] = {{1.f, 1.f}, {0.1f, 0.25f}, {3.f, 2.f},  {std::nanf(""), 0.7f},
                        {inf, 2.f}, {-inf, 0.25f}, {0.f, 0.25f}};
    // The arguments here are the scale, a fallback of 0.7, a lower limit of 0.25 and an upper
    // limit of 2. NaN takes the fallback, and the infinities and 0 go to the nearer limit.
    for (const Case& c : kCases) EXPECT_EQ(ClampScale(c.scale, 0.7f, 0.25f, 2.f), c.expected) << c.scale;
}

TEST(GraphicsMath, CornerFollowsThePointerAlongTheAxisMovedMost) {
    struct Case {
        float x, y;
        float expected;
    } const kCases[] = {
        {680.f, 496.f, 0.5f},   // not moved
        {1360.f, 500.f, 1.f},   // doubled across
        {700.f, 248.f, 0.25f},  // halved down
        {0.f, 496.f, 0.f},      // left past the window's origin: the limits decide
    };
    // Starting from scale 0.5 with the corner at (680, 496), the result is 0.5 times the pointer's
    // ratio on the axis that changed more: 1360/680 = 2 gives 1, and 248/496 = 0.5 gives 0.25. A
    // pointer at x = 0 returns 0 unclamped.
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(CornerDragScale(0.5f, 680.f, 496.f, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(GraphicsMath, InvalidUTF8BecomesReplacementCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } const kCases[] = {
        {"plain", "plain"},
        {"gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},  // two-byte characters kept
        {"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},      // four-byte character kept
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                                     // byte that starts nothing
        {"\xC3", "\xEF\xBF\xBD"},                                                  // cut sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    // Each rejected byte becomes one three-byte U+FFFD: the overlong pair gives two, the surrogate
    // three, the out-of-range sequence four and the cut lead byte one.
    for (const Case& c : kCases) EXPECT_EQ(MakeValidUTF8(c.in), c.out) << c.in;
    EXPECT_EQ(MakeValidUTF8(nullptr), "");
    // Length counts characters, not bytes: these six bytes hold two ASCII and two two-byte
    // characters, so the length is 4.
    EXPECT_EQ(UTF8Length("gr\xC3\xBC\xC3\x9F"), 4);
}

}  // namespace
