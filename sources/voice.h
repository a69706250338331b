#pragma once
// One of the 64 voices. A voice owns no oscillator: each sample it reads its key's four footages
// from the three banks, scales them by its velocity gain and its two envelopes, and adds them
// into the shared Signals record.

#include "eg.h"
#include "oscbank.h"

class RZ;

// The twelve sums all voices add into each sample: four footages from each bank.
struct Signals {
    double fromBankA[OscBank::kFootages];
    double fromBankB[OscBank::kFootages];
    double fromBankC[OscBank::kFootages];
};

class Voice {
public:
    static constexpr int kOctaveUpParam = 7;
    static constexpr int kVelocityParam = 42;

    void setSampleRate(double sampleRate) noexcept;
    void setRZ(RZ* owner) noexcept;
    void setNoteOn(int key, int velocity, int stamp) noexcept;
    void setNoteOff(bool force) noexcept;
    void setSustain(bool down) noexcept;
    void setParam(int index, double value) noexcept;
    // Attack, decay, sustain and release for the percussive and the ensemble envelope.
    void setEnvelopes(const double* percussiveSettings, const double* ensembleSettings) noexcept;
    // Once per control tick: octave changes and the end of sounding.
    void update() noexcept;
    void process(Signals& signals) noexcept;

    bool isActive() const noexcept { return active; }
    bool isHeld() const noexcept { return held; }
    int getKey() const noexcept { return key; }
    int getStamp() const noexcept { return stamp; }
    int getSoundingKey() const noexcept { return soundingKey; }
    double getVelocityGain() const noexcept { return velocityGain; }
    const EG& getPercussiveEnvelope() const noexcept { return percussive; }
    const EG& getEnsembleEnvelope() const noexcept { return ensemble; }

private:
    static constexpr int kOctave = 12;
    static constexpr int kNoKey = -1;  // before the first note-on no key matches

    int computeSoundingKey() const noexcept { return octaveUp ? key + kOctave : key; }
    void setSoundingKey(int sounding) noexcept;

    RZ* owner = nullptr;
    const OscBank* bankA = nullptr;
    const OscBank* bankB = nullptr;
    const OscBank* bankC = nullptr;
    EG percussive;
    EG ensemble;
    double velocitySensitivity = 0.0;
    bool octaveUp = false;
    double velocityGain = 1.0;
    bool active = false;
    bool held = false;
    bool pedal = false;
    int key = kNoKey;
    int stamp = 0;
    int soundingKey = kNoKey;
    // Where the sounding key reads in the banks; all three banks run at one rate and share it.
    OscBank::Taps taps{};
};

inline void Voice::process(Signals& signals) noexcept {
    if (!active) return;
    percussive.update();
    ensemble.update();
    const double percussiveLevel = percussive.getLevel();
    const double ensembleLevel = ensemble.getLevel();
    const OscBank::Footages a = bankA->read(taps);
    const OscBank::Footages b = bankB->read(taps);
    const OscBank::Footages c = bankC->read(taps);
    for (int j = 0; j < OscBank::kFootages; ++j) {
        signals.fromBankA[j] += a.value[j] * velocityGain * percussiveLevel;
        signals.fromBankB[j] += b.value[j] * velocityGain * ensembleLevel;
        signals.fromBankC[j] += c.value[j] * velocityGain * ensembleLevel;
    }
}
