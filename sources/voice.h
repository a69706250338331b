#pragma once
// One of the 64 voices. A voice owns no oscillator: each sample it takes its key's four footages
// from the three banks, scales them by its velocity gain and its two envelopes, and adds them
// into the shared Signals record.

#include "eg.h"
#include "oscbank.h"

class RZ;

// The sample loop renders runs of at most this many samples between note events: every voice adds
// a whole run of its footages at once.
constexpr int kRunLength = 16;

// The twelve sums all voices add into each sample: four footages from each bank.
struct Signals {
    double fromBankA[OscBank::kFootages];
    double fromBankB[OscBank::kFootages];
    double fromBankC[OscBank::kFootages];
};

// The twelve sums for every sample of a run, footage by footage.
struct SignalRun {
    alignas(32) double fromBankA[OscBank::kFootages][kRunLength];
    alignas(32) double fromBankB[OscBank::kFootages][kRunLength];
    alignas(32) double fromBankC[OscBank::kFootages][kRunLength];

    Signals at(int sample) const noexcept {
        Signals s;
        for (int j = 0; j < OscBank::kFootages; ++j) {
            s.fromBankA[j] = fromBankA[j][sample];
            s.fromBankB[j] = fromBankB[j][sample];
            s.fromBankC[j] = fromBankC[j][sample];
        }
        return s;
    }
};

// Every sample of a run of every note in each bank. All keys of a pitch class share an
// accumulator, so footage j of one key is footage j - 1 of the key an octave up: the render loop
// reads each sounding note once per bank and every voice takes its footages from here. Notes are
// laid out by pitch class, octaves side by side, so the four footages of a key (the key and the
// three octaves above it) are four neighbouring rows. Rows of notes outside 21..127 stay 0.
struct NoteSamples {
    static constexpr int kOctaveSlots = 15;  // up to note 179: every footage of the highest sounding key
    static constexpr int kSlots = 12 * kOctaveSlots;
    static constexpr int slotOf(int note) noexcept { return note % 12 * kOctaveSlots + note / 12; }

    alignas(32) double bankA[kSlots][kRunLength] = {};
    alignas(32) double bankB[kSlots][kRunLength] = {};
    alignas(32) double bankC[kSlots][kRunLength] = {};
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
    // Once per control tick: octave changes and the end of sounding. Tells whether the voice
    // stopped sounding or moved its key.
    bool update() noexcept;

    bool isActive() const noexcept { return active; }
    bool isHeld() const noexcept { return held; }
    int getKey() const noexcept { return key; }
    int getStamp() const noexcept { return stamp; }
    int getSoundingKey() const noexcept { return soundingKey; }
    // The playable notes (21..127) that this voice's footages sound.
    int getSoundingNotes(int* notes) const noexcept;
    double getVelocityGain() const noexcept { return velocityGain; }
    // Where the sounding key's footages start in NoteSamples.
    int getFirstSlot() const noexcept { return firstSlot; }
    const EG& getPercussiveEnvelope() const noexcept { return percussive; }
    const EG& getEnsembleEnvelope() const noexcept { return ensemble; }
    // Each sample of a run the sample loop steps both envelopes, the percussive one first, and adds
    // footage x velocity gain x envelope level into the sums.
    EG& getPercussiveEnvelope() noexcept { return percussive; }
    EG& getEnsembleEnvelope() noexcept { return ensemble; }

private:
    static constexpr int kOctave = 12;
    static constexpr int kNoKey = -1;  // before the first note-on no key matches

    int computeSoundingKey() const noexcept { return octaveUp ? key + kOctave : key; }
    void setSoundingKey(int sounding) noexcept;

    RZ* owner = nullptr;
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
    int firstSlot = 0;  // where the sounding key's footages start in NoteSamples
};
