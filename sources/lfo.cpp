#include "lfo.h"

namespace {
// Control-rate LFOs are updated once per millisecond tick unless told otherwise.
constexpr double kDefaultUpdateRate = 1000.0;
// The starting phases are 0.667 units apart: a third of a cycle, rounded to three digits.
constexpr double kThirdOfCycle = 0.333;
}  // namespace

LFO::LFO() noexcept
    : output{0.0, 0.0, 0.0},
      updateRate(kDefaultUpdateRate),
      speed(0.0),
      phase{-1.0, -kThirdOfCycle, kThirdOfCycle},
      increment(0.0) {}

void LFO::setSampleRate(double rate) noexcept {
    updateRate = rate;
    computeIncrement();
}

void LFO::setSpeed(double hz) noexcept {
    speed = hz;
    computeIncrement();
}

void LFO::computeIncrement() noexcept {
    // Without a positive update rate there is no meaningful step: hold still rather than let an
    // infinite or NaN increment reach the outputs.
    increment = updateRate > 0.0 ? kPhaseSpan * speed / updateRate : 0.0;
}
