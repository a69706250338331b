#include "chorus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {
// The line holds 20 ms worth of stages at the sample rate.
constexpr double kLineSeconds = 0.02;
// Both sides of the line are band-limited here.
constexpr double kBandLimitHz = 7000.0;
constexpr double kDefaultSampleRate = 44100.0;
// The LFO runs at the control tick rate, one update per millisecond.
constexpr double kTickRate = 1000.0;
constexpr double kInitialSpeedHz = 0.13;
constexpr double kInitialCentre = 0.04;
constexpr double kInitialDepth = 0.15;
// The line clock ticks once a sample at the slowest (the full 20 ms delay) and eight times a
// sample at the fastest (2.5 ms).
constexpr double kClockSpan = 0.875;
constexpr double kSlowestClock = 0.125;
constexpr double kFastestClock = 1.0;

// Stages for a sample rate, or 0 when the rate cannot carry a line (not positive, not finite
// or too large to count).
int stagesFor(double sr) noexcept {
    const double exact = std::trunc(sr * kLineSeconds);
    if (!(exact > 0.0) || exact > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(exact);
}
}  // namespace

Chorus::Chorus() : centre(kInitialCentre), depth(kInitialDepth) {
    lfo.setSampleRate(kTickRate);
    lfo.setSpeed(kInitialSpeedHz);
    init(kDefaultSampleRate);
}

Chorus::~Chorus() = default;

void Chorus::init(double sr) {
    if (sr != sampleRate) {
        sampleRate = sr;
        stages = stagesFor(sr);
        // Without memory for the lines the chorus stays silent rather than fail.
        line.reset(stages > 0 ? new (std::nothrow) Pair[stages]() : nullptr);
        if (!line) stages = 0;
        bandLimit.setSampleRate(sr);
        bandLimit.setCutoff(kBandLimitHz);
        for (FilterPair* filter : {&inputFilter, &outputFilter}) {
            filter->setCoefficients(bandLimit, bandLimit);
            filter->clear();
        }
        clock = 0.0;
        index = 0;
    }
    update();
}

void Chorus::clear() noexcept {
    for (int i = 0; i < stages; ++i) line[i] = Pair{0.0, 0.0};
    inputFilter.clear();
    outputFilter.clear();
    for (int i = 0; i < kHistoryLength; ++i) inputHistory[i] = outputHistory[i] = Pair{0.0, 0.0};
}

void Chorus::update() noexcept {
    lfo.update();
    const double sweep = std::exp2(0.5 * lfo.output[0] + 0.5) - 1.0;  // 0..1
    const double position = (sweep - centre) * depth + centre;
    // A centre or depth outside 0..1 (or not a number) could stop the line clock, and the sample
    // loop with it: keep the ratio within the range that settings in 0..1 give.
    const double unclamped = position * kClockSpan + kSlowestClock;
    ratio = unclamped >= kSlowestClock ? std::min(unclamped, kFastestClock) : kSlowestClock;
    inverseRatio = 1.0 / ratio;
}
