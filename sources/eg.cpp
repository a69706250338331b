#include "eg.h"

#include <cmath>

namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kRiseTarget = 10.0 / 9.0;
constexpr double kFallTarget = -1.0 / 9.0;
// A full segment at knob x takes about 1 / (5^(3.3 - 7.5 x) + 0.05) seconds: 4.9 ms to 19.5 s.
constexpr double kRateBase = 5.0;
constexpr double kRateOffset = 3.3;
constexpr double kRateSpan = 7.5;
constexpr double kSlowestRate = 0.05;
// An attack started at knob 0 or below follows 10^(2.3 - 4.5 x): 5 ms at 0.
constexpr double kShortAttackBase = 10.0;
constexpr double kShortAttackOffset = 2.3;
constexpr double kShortAttackSpan = 4.5;

// Covering more than the whole distance in one sample would overshoot and, beyond twice the
// distance, diverge; at very low sample rates a stage therefore reaches its target in one step.
constexpr double kFastestCoefficient = 1.0;

double limited(double coefficient) noexcept {
    return coefficient > 0.0 && coefficient < kFastestCoefficient ? coefficient : kFastestCoefficient;
}

}  // namespace

void EG::setSampleRate(double sampleRate) noexcept {
    baseRate = kLn10 / sampleRate;
    state = Idle;
    level = 0.0;
}

double EG::coefficientFor(double knob) const noexcept {
    return limited((std::pow(kRateBase, kRateOffset - kRateSpan * knob) + kSlowestRate) * baseRate);
}

double EG::attackCoefficient() const noexcept {
    if (attack > 0.0) return coefficientFor(attack);
    return limited(baseRate * std::pow(kShortAttackBase, kShortAttackOffset - kShortAttackSpan * attack));
}

void EG::beginAttack() noexcept {
    state = Attack;
    target = kRiseTarget;
    coefficient = attackCoefficient();
}

void EG::beginSustainDecay() noexcept {
    state = Decay;
    target = sustain;
    coefficient = coefficientFor(decay);
}

void EG::start() noexcept {
    if (retriggerThroughZero && level > 0.0) {
        state = Decay;
        target = kFallTarget;
        coefficient = coefficientFor(decay);
    } else {
        beginAttack();
    }
}

void EG::stop() noexcept {
    if (level > 0.0) {
        target = kFallTarget;
        coefficient = coefficientFor(release);
        state = Release;
    } else {
        state = Idle;
    }
}

void EG::endStage() noexcept {
    switch (state) {
        case Attack:
            level = 1.0;
            beginSustainDecay();
            break;
        case Decay:
            beginAttack();
            break;
        case Release:
            level = 0.0;
            state = Idle;
            break;
        case Idle:
            break;
    }
}

void EG::setAttack(double x) noexcept {
    attack = x;
    if (state == Attack) coefficient = coefficientFor(x);
}

void EG::setDecay(double x) noexcept {
    decay = x;
    if (state == Decay) coefficient = coefficientFor(x);
}

void EG::setSustain(double x) noexcept {
    sustain = x;
    if (state == Decay) target = x;
}

void EG::setRelease(double x) noexcept {
    release = x;
    if (state == Release) coefficient = coefficientFor(x);
}
