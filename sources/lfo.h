#pragma once

#include <cmath>

// Three-output triangle oscillator. The outputs start a third of a cycle apart so that the three
// oscillator banks can be bent by the same LFO without moving in lockstep.
class LFO {
public:
    LFO() noexcept;

    // How often update() is called per second.
    void setSampleRate(double rate) noexcept;
    // Frequency in Hz.
    void setSpeed(double hz) noexcept;
    // Publishes the triangle of the current phases, then advances them: the outputs lag the
    // phases by one step.
    void update() noexcept;

    // Triangles in -1..1, valid after each update().
    double output[3];

private:
    // The phase runs over -1..1, two units per cycle.
    static constexpr double kPhaseSpan = 2.0;

    double updateRate;
    double speed;
    double phase[3];
    double increment;

    void computeIncrement() noexcept;
};

inline void LFO::update() noexcept {
    for (int k = 0; k < 3; ++k) {
        output[k] = 2.0 * std::fabs(phase[k]) - 1.0;
        phase[k] += increment;
        if (phase[k] >= 1.0) phase[k] -= kPhaseSpan;
    }
}
