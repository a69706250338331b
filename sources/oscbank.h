#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "simdlane.h"

// Pitch index: 1/128 semitone above MIDI note 0 (8.176 Hz); index 128 * m is MIDI note m.
constexpr int kStepsPerSemitone = 128;
constexpr int kMaxPitchIndex = 17280;  // note 135, the highest pitch the engine produces
constexpr int kPitchIndexCount = kMaxPitchIndex + 1;

// Below one sample per second a rate is meaningless and its tables would overflow: such a rate,
// like one that is not a finite number, gets the silent tables of rate 0.
constexpr double kLowestTableRate = 1.0;

// Frequency in Hz of a pitch index, interpolated linearly between semitones; an index beyond
// +-17279 gives the last frequency of the table on its side.
double convert2Hz(int index) noexcept;

// Immutable tables for one sample rate, built on first request and kept for the life of the
// process: every instance at that rate shares them, and an instance moving to another rate never
// disturbs one still playing at the old rate. Locks a mutex: call from the reset hook, never
// while rendering.
template <class Table>
const Table& sharedRateTable(double sampleRate) {
    static std::mutex mutex;
    static std::map<double, std::unique_ptr<const Table>> tables;
    if (!(sampleRate >= kLowestTableRate) || !std::isfinite(sampleRate)) sampleRate = 0.0;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<const Table>& table = tables[sampleRate];
    if (!table) table = std::make_unique<const Table>(sampleRate);
    return *table;
}

// A MIDI key the instrument can play; anything else names no key and is ignored wherever it enters.
constexpr bool isMidiKey(int key) noexcept { return key >= 0 && key < 128; }

// Divide-down oscillator bank: twelve master phase accumulators, one per pitch class, tuned to
// the lowest octave (MIDI notes 21..32). Every key reads the accumulator of its pitch class and
// takes its octave by shifting the phase left, so all keys of a pitch class are phase-locked.
class OscBank {
public:
    static constexpr int kAccumulators = 12;
    static constexpr int kFootages = 4;
    static constexpr int kWaveSets = 22;
    static constexpr int kWaveLength = 4096;
    static constexpr int kMidiNotes = 128;
    static constexpr int kTableNotes = 136;
    static constexpr int kPhaseBits = 28;
    static constexpr std::uint32_t kPhaseMask = (1u << kPhaseBits) - 1;
    static constexpr int kLowestBankNote = 21;  // A0, the note of accumulator 0

    // The four octave footages of one key: footage j sounds the key raised by j octaves.
    struct Footages {
        double value[kFootages];
    };

    // Phase increments and wave-set choice for one sample rate.
    struct PitchTables {
        explicit PitchTables(double sampleRate);
        double sampleRate;
        std::int32_t freq2PhInc[kPitchIndexCount];
        int midiNote2WaveSet[kMidiNotes];
    };

    static const double MIDI2Hz[kTableNotes];
    static const double AntiMIDI2Hz[kTableNotes];
    static const std::array<int, kMidiNotes> midiNote2Key;
    static const std::array<int, kMidiNotes> midiNote2Octave;

    // One period of wave set k: a band-limited square wave whose harmonic count falls from 2048
    // (set 0) by sqrt(2) a set. The sets are constant data, generated when the instrument is built.
    static const double* waveSet(int waveSet) noexcept { return rect[waveSet]; }

    OscBank();

    // Takes the pitch tables of this rate and restarts all accumulators from phase 0 with zero
    // increments. Not for the audio thread.
    void setSampleRate(double sampleRate);
    void setMasterTune(double x) noexcept;
    void setTuning(double x) noexcept;
    // Pitch offset (bend plus vibrato) in semitones; once per control tick.
    void update(double semitones) noexcept;

    // Where one note (21..127) reads: the accumulator of its pitch class, the left shift to its
    // octave and the row of its wave set. It depends only on the note and the sample rate, so
    // one tap serves every bank at that rate.
    struct NoteTap {
        const double* row;
        int accumulator;
        int shift;
    };

    Footages process(int key) const noexcept;
    NoteTap tapFor(int note) const noexcept;
    // The sample of one note at the current phase: every footage of every key that sounds this
    // note reads exactly this value, so the render loop reads each note once per bank.
    double noteValue(const NoteTap& tap) const noexcept;
    // The samples of one note for the next n samples, as noteValue() would read them sample by
    // sample with advance() in between. It writes whole fours: out has room for n rounded up to a
    // multiple of four.
    void readRun(const NoteTap& tap, int n, double* out) const noexcept;
    void advance() noexcept;
    // n samples at once.
    void advance(int n) noexcept;

    const PitchTables& pitchTables() const noexcept { return *tables; }
    std::int32_t increment(int accumulator) const noexcept { return increments[accumulator]; }

private:
    static const double rect[kWaveSets][kWaveLength];

    void computeIncrements() noexcept;

    const PitchTables* tables;
    std::int32_t phases[kAccumulators] = {};
    std::int32_t increments[kAccumulators] = {};
    bool changed = true;
    int masterTune = 0;
    int tuning = 0;
    int pitchOffset = 0;
    double lastPitch = 0.0;
};

// The octave shift wraps in 32 bits on purpose: only the fraction of the cycle matters, and its
// top 12 bits index the table.
inline OscBank::NoteTap OscBank::tapFor(int note) const noexcept {
    return {rect[tables->midiNote2WaveSet[note]], midiNote2Key[note], midiNote2Octave[note]};
}

inline double OscBank::noteValue(const NoteTap& tap) const noexcept {
    const std::uint32_t phase = static_cast<std::uint32_t>(phases[tap.accumulator]);
    return tap.row[((phase << tap.shift) >> 16) & (kWaveLength - 1)];
}

// Footage j sounds note key + 12 j; notes outside 21..127 are silent.
inline OscBank::Footages OscBank::process(int key) const noexcept {
    Footages out{};
    if (key < 0 || key >= kMidiNotes) return out;
    for (int j = 0; j < kFootages; ++j) {
        const int note = key + 12 * j;
        if (note >= kLowestBankNote && note < kMidiNotes) out.value[j] = noteValue(tapFor(note));
    }
    return out;
}

// The table position of a phase is bits 16 - shift .. 27 - shift of it. Moved to the top of a
// 32-bit word (shifted left by shift + 4) the phase wraps with the word itself, and the position
// is the word's top 12 bits: each sample then costs one addition, exactly as the sample-by-sample
// reading would index.
__attribute__((always_inline)) inline void OscBank::readRun(const NoteTap& tap, int n, double* out) const noexcept {
    constexpr int kTopBits = 32 - kPhaseBits;
    constexpr int kPositionShift = 32 - 12;
    static_assert(kWaveLength == 1 << 12, "12 bits of position");
    const int toTop = tap.shift + kTopBits;
    const double* const row = tap.row;  // held apart from the tap, which the stores could alias
    std::uint32_t word = static_cast<std::uint32_t>(phases[tap.accumulator]) << toTop;
    const std::uint32_t step = static_cast<std::uint32_t>(increments[tap.accumulator]) << toTop;
    // Four samples a step: a run's rows hold whole vectors, and the few samples past n that the last
    // step may read land in the row's spare room, where nothing reads them.
    for (int i = 0; i < n; i += 4, word += 4 * step)
        storeLane(out + i,
                  laneOf(row[word >> kPositionShift], row[(word + step) >> kPositionShift],
                         row[(word + 2 * step) >> kPositionShift], row[(word + 3 * step) >> kPositionShift]));
}

inline void OscBank::advance(int n) noexcept {
    for (int k = 0; k < kAccumulators; ++k)
        phases[k] =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(phases[k]) +
                                       static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(increments[k])) &
                                      kPhaseMask);
}

inline void OscBank::advance() noexcept {
    for (int k = 0; k < kAccumulators; ++k)
        phases[k] = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(phases[k]) + static_cast<std::uint32_t>(increments[k])) & kPhaseMask);
}
