#pragma once

#include <cmath>
#include <limits>

// Envelope generator. Each stage moves the level a fixed fraction of the remaining distance to
// its target every sample. The targets lie beyond the stage ends (10/9 going up, -1/9 going
// down), so a stage ends in finite time instead of creeping towards its goal forever.
class EG {
public:
    enum State { Idle = 0, Attack = 1, Decay = 2, Release = 3 };

    void setSampleRate(double sampleRate) noexcept;
    // Attack, decay and release are knob positions 0..1; sustain is a level 0..1. A change
    // reaches a stage in progress at once.
    void setAttack(double x) noexcept;
    void setDecay(double x) noexcept;
    void setSustain(double x) noexcept;
    void setRelease(double x) noexcept;
    // When set, a start while the level is above 0 first falls to 0 at the decay rate and then
    // attacks, so a swell always begins from silence.
    void setRetriggerThroughZero(bool on) noexcept { retriggerThroughZero = on; }

    // Both continue from the current level: a restarted envelope never jumps.
    void start() noexcept;
    void stop() noexcept;
    void update() noexcept;

    bool isOn() const noexcept { return state != Idle; }
    double getLevel() const noexcept { return level; }
    State getState() const noexcept { return state; }

    // For stepping many envelopes side by side: every sample of a stage moves the level by
    // (target - level) x coefficient, and the stage ends when the level reaches either end (an
    // end that is not a number is never reached).
    struct Stage {
        double target, coefficient, lowerEnd, upperEnd;
    };
    Stage stage() const noexcept;
    // A decay that has arrived at its sustain level: each step adds exactly 0, so the level stays.
    bool isSteady() const noexcept;
    // Takes a level stepped outside and ends the stage when it reached an end, as update() does.
    void takeSteppedLevel(double stepped) noexcept;

private:
    double coefficientFor(double knob) const noexcept;
    double attackCoefficient() const noexcept;
    void beginAttack() noexcept;
    void beginSustainDecay() noexcept;
    double lowerEnd() const noexcept;
    double upperEnd() const noexcept;
    void endStageIfReached() noexcept;
    void endStage() noexcept;

    double level = 0.0;
    bool retriggerThroughZero = false;
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 0.0;
    double release = 0.0;
    State state = Idle;
    double baseRate = 2.302585092994046 / 1000.0;  // ln(10) per sample at 1 kHz until a rate is set
    double target = 0.0;
    double coefficient = 0.0;
};

inline void EG::update() noexcept {
    if (state == Idle) return;
    level += (target - level) * coefficient;
    endStageIfReached();
}

// An attack ends at full level, a release at 0; a decay ends only when it falls through zero to
// attack again.
inline double EG::lowerEnd() const noexcept {
    const bool falls = state == Release || (state == Decay && retriggerThroughZero);
    return falls ? 0.0 : std::numeric_limits<double>::quiet_NaN();
}

inline double EG::upperEnd() const noexcept { return state == Attack ? 1.0 : std::numeric_limits<double>::quiet_NaN(); }

inline void EG::endStageIfReached() noexcept {
    if (std::isgreaterequal(level, upperEnd()) || std::islessequal(level, lowerEnd())) endStage();
}

inline bool EG::isSteady() const noexcept {
    return state == Decay && !retriggerThroughZero && level == target && level != 0.0 && std::isfinite(level) &&
           std::isfinite(coefficient);
}

inline EG::Stage EG::stage() const noexcept { return {target, coefficient, lowerEnd(), upperEnd()}; }

inline void EG::takeSteppedLevel(double stepped) noexcept {
    level = stepped;
    endStageIfReached();
}
