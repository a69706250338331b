/*
 * Keeps one voice's note state. A note-on sets key, stamp and velocity gain and starts both
 * envelopes. Note-off and the sustain pedal stop the envelopes once neither the key nor the pedal
 * holds the note. The sounding key, an octave above the key with Octave Up, fixes where the voice
 * reads in NoteSamples, and update clears active once both envelopes have ended.
 */
#include "voice.h"

#include "rz.h"

namespace {
// The percussive envelope's attack and release until the instrument's settings arrive.
constexpr double kResetPercussiveAttack = 0.01;
constexpr double kResetPercussiveRelease = 0.1;
}  // namespace

void Voice::setSampleRate(double sampleRate) noexcept {
    active = held = pedal = false;
    stamp = 0;
    percussive.setSampleRate(sampleRate);
    percussive.setAttack(kResetPercussiveAttack);
    percussive.setRelease(kResetPercussiveRelease);
    ensemble.setSampleRate(sampleRate);
}

void Voice::setRZ(RZ* rz) noexcept { owner = rz; }

void Voice::setNoteOn(int newKey, int velocity, int newStamp) noexcept {
    if (!isMidiKey(newKey)) return;
    active = held = true;
    key = newKey;
    stamp = newStamp;
    setSoundingKey(computeSoundingKey());
    // Velocity 127 gives gain 1 at any sensitivity; velocity 0 with sensitivity 0.5 gives (0 - 1)
    // x 0.5 + 1 = 0.5.
    velocityGain = (velocity * (1.0 / 127.0) - 1.0) * velocitySensitivity + 1.0;
    percussive.start();
    ensemble.start();
    update();
}

void Voice::setNoteOff(bool force) noexcept {
    held = false;
    // A force stops the envelopes even while the pedal holds the note.
    if (force || !pedal) {
        percussive.stop();
        ensemble.stop();
    }
}

void Voice::setSustain(bool down) noexcept {
    pedal = down;
    if (!held && !pedal) {
        percussive.stop();
        ensemble.stop();
    }
}

void Voice::setParam(int index, double value) noexcept {
    if (index == kVelocityParam)
        velocitySensitivity = value;
    else if (index == kOctaveUpParam)
        octaveUp = value >= 0.5;
}

void Voice::setEnvelopes(const double* p, const double* e) noexcept {
    percussive.setAttack(p[0]);
    percussive.setDecay(p[1]);
    percussive.setSustain(p[2]);
    percussive.setRelease(p[3]);
    ensemble.setAttack(e[0]);
    ensemble.setDecay(e[1]);
    ensemble.setSustain(e[2]);
    ensemble.setRelease(e[3]);
}

// Footage notes depend only on the sounding key, so the tick works them out again only when
// "Octave Up" moved the key.
bool Voice::update() noexcept {
    if (!active) return false;
    const int key = computeSoundingKey();
    const bool moved = key != soundingKey;
    if (moved) setSoundingKey(key);
    active = percussive.isOn() || ensemble.isOn();
    return moved || !active;
}

void Voice::setSoundingKey(int sounding) noexcept {
    soundingKey = sounding;
    // Key 60 gives slot 0 x 15 + 5 = 5, so its footages read rows 5 to 8.
    firstSlot = sounding >= 0 ? NoteSamples::slotOf(sounding) : 0;
}

int Voice::getSoundingNotes(int* notes) const noexcept {
    int count = 0;
    for (int j = 0; j < OscBank::kFootages && soundingKey >= 0; ++j) {
        // Notes outside the bank's range are left out, so a high key yields fewer than four.
        const int note = soundingKey + 12 * j;
        if (note >= OscBank::kLowestBankNote && note < OscBank::kMidiNotes) notes[count++] = note;
    }
    return count;
}
