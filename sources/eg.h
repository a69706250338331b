#pragma once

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

private:
    double coefficientFor(double knob) const noexcept;
    double attackCoefficient() const noexcept;
    void beginAttack() noexcept;
    void beginSustainDecay() noexcept;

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
    switch (state) {
        case Attack:
            if (level >= 1.0) {
                level = 1.0;
                beginSustainDecay();
            }
            break;
        case Decay:
            if (level <= 0.0 && retriggerThroughZero) beginAttack();
            break;
        case Release:
            if (level <= 0.0) {
                level = 0.0;
                state = Idle;
            }
            break;
        case Idle:
            break;
    }
}
