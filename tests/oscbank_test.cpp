/*
 * Tests the oscillator bank in layers: convert2Hz and its fixed note tables, per-rate pitch
 * tables, the band-limited square wave sets, and then running banks. A bank is made playable by
 * setting its sample rate, setting master tune, then calling update with a pitch offset, as
 * tunedBank does. update sets the phase increments of its accumulators, starting at notes 21 to
 * 32. process(key) reads four footages, footage j sounding note key + 12 * j, and advance steps
 * every phase by one sample. Pitch indices have 128 steps per semitone, so index 69 * 128 = 8832
 * is 440 Hz.
 */
#include "oscbank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "wavesetconstruction.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.141592653589793;

// Order matters: a bank whose sample rate is set without a later master tune and update keeps zero
// increments, as the update test shows.
OscBank tunedBank(double sampleRate) {
    OscBank bank;
    bank.setSampleRate(sampleRate);
    bank.setMasterTune(0.0);
    bank.update(0.0);
    return bank;
}

// Amplitude of harmonic h in one period of a wave set.
double harmonicAmplitude(const double* wave, int h) {
    // One DFT bin over a single period; scaling by 2 / length turns it into the peak amplitude of
    // that harmonic, so a pure sine of amplitude a gives a.
    double re = 0.0, im = 0.0;
    for (int j = 0; j < OscBank::kWaveLength; ++j) {
        const double angle = 2.0 * kPi * h * j / OscBank::kWaveLength;
        re += wave[j] * std::cos(angle);
        im += wave[j] * std::sin(angle);
    }
    return 2.0 * std::hypot(re, im) / OscBank::kWaveLength;
}

// A bank without increments keeps reading phase 0, where the wave is (numerically) zero.
bool standsStill(OscBank bank) {
    // The bank is a copy, so the caller's phases are untouched; only footage 0 of keys 21 and 60
    // is checked.
    for (int i = 0; i < 100; ++i, bank.advance())
        for (int key : {21, 60})
            if (std::fabs(bank.process(key).value[0]) > 1e-12) return false;
    return true;
}

}  // namespace

// Index 64 lies halfway between notes 0 and 1 and reads 8.419, halfway between 8.176 and the next
// note's frequency. Index 17279 lies one step below the top, 1/128 of the way down toward note
// 134's 18794.545. Negative indices read the lower table, with -128 giving AntiMIDI2Hz[1]. Both
// ends clamp.
TEST(Convert2Hz, InterpolatesBetweenSemitonesAndClampsBeyondTheRange) {
    struct Case {
        int index;
        double hz;
    } const kCases[] = {
        {0, 8.176},
        {64, 8.419},
        {8832, 440.0},
        {2688, 27.5},
        {17279, 19912.127 - (19912.127 - 18794.545) / 128},
        {17280, 19912.127},
        {1000000, 19912.127},
        {-128, 7.7171163805},
        {-17280, 0.0033570162},
        {-1000000, 0.0033570162},
    };
    for (const Case& c : kCases) EXPECT_NEAR(convert2Hz(c.index), c.hz, 1e-9) << c.index;
    // At an exact semitone index no interpolation error is allowed.
    EXPECT_EQ(convert2Hz(8832), 440.0);
    EXPECT_NEAR(convert2Hz(64), 8.419, 1e-12);
}

TEST(OscBankTables, NoteTablesHoldRoundedFrequenciesAndOctaves) {
    EXPECT_EQ(OscBank::MIDI2Hz[69], 440.0);
    EXPECT_EQ(OscBank::MIDI2Hz[124], 10548.08);
    EXPECT_EQ(OscBank::MIDI2Hz[127], 12543.85);
    EXPECT_EQ(OscBank::MIDI2Hz[135], 19912.127);
    EXPECT_EQ(OscBank::AntiMIDI2Hz[1], 7.7171163805);
    for (int m = 1; m < OscBank::kTableNotes; ++m) {
        // The tolerances show the upper table holds frequencies rounded to hundredths and the
        // lower one to about ten decimals.
        EXPECT_NEAR(OscBank::MIDI2Hz[m], 440.0 * std::pow(2.0, (m - 69) / 12.0), 0.0051) << m;
        EXPECT_NEAR(OscBank::AntiMIDI2Hz[m], 8.176 * std::pow(2.0, -m / 12.0), 0.6e-10) << m;
    }
    struct Case {
        int note, key, octave;
    } const kCases[] = {{0, 3, -2},  {8, 11, -2}, {9, 0, -1}, {20, 11, -1}, {21, 0, 0},
                        {32, 11, 0}, {33, 0, 1},  {69, 0, 4}, {117, 0, 8},  {127, 10, 8}};
    for (const Case& c : kCases) {
        EXPECT_EQ(OscBank::midiNote2Key[c.note], c.key) << c.note;
        EXPECT_EQ(OscBank::midiNote2Octave[c.note], c.octave) << c.note;
    }
}

TEST(OscBankTables, IncrementsAndWaveSetsAt44100) {
    const OscBank bank = tunedBank(kRate);
    const OscBank::PitchTables& tables = bank.pitchTables();
    // Increments are frequency * 268435456 / rate, truncated: 27.5 * 268435456 / 44100 = 167391.7
    // becomes 167391, and 440 Hz gives 2678267.
    EXPECT_EQ(tables.freq2PhInc[2688], 167391);
    EXPECT_EQ(tables.freq2PhInc[69 * 128], 2678267);
    for (int m = 0; m <= 16; ++m) EXPECT_EQ(tables.midiNote2WaveSet[m], 0) << m;
    EXPECT_EQ(tables.midiNote2WaveSet[17], 3);  // two table samples per step: sets 1 and 2 are skipped
    EXPECT_EQ(tables.midiNote2WaveSet[69], 11);
    for (int m = 1; m < OscBank::kMidiNotes; ++m)
        EXPECT_GE(tables.midiNote2WaveSet[m], tables.midiNote2WaveSet[m - 1]) << m;
    // The accumulators of a tuned bank run at notes 21..32.
    EXPECT_EQ(bank.increment(0), 167391);
    EXPECT_EQ(bank.increment(11), tables.freq2PhInc[32 * 128]);
}

TEST(OscBankTables, WaveSetsAreSquareWavesBandLimitedToTheirHarmonicCount) {
    const int kCounts[OscBank::kWaveSets] = {2048, 1448, 1024, 724, 512, 362, 256, 181, 128, 91, 64,
                                             45,   32,   23,   16,  11,  8,   6,   4,   3,   2,  1};
    for (int k = 0; k < OscBank::kWaveSets; ++k) {
        const int n = kCounts[k];
        ASSERT_EQ(wavesets::harmonicCount(k), n) << k;
        const double* wave = OscBank::waveSet(k);
        EXPECT_NEAR(harmonicAmplitude(wave, 1), 0.5, 1e-9) << k;
        const int highestOdd = n % 2 ? n : n - 1;
        // The top odd harmonic is scaled by a raised-cosine taper; for 3 harmonics the taper is
        // 0.54 + 0.46 * cos(pi / 2) = 0.54, so its amplitude is 0.5 * 0.54 / 3 = 0.09. For 1 or 2
        // harmonics the top odd one is the fundamental, with taper 1.
        const double taper = n > 1 ? 0.54 + 0.46 * std::cos((highestOdd - 1) * (kPi / 2) / (n - 1)) : 1.0;
        EXPECT_NEAR(harmonicAmplitude(wave, highestOdd), 0.5 * taper / highestOdd, 1e-9) << k;
        EXPECT_NEAR(harmonicAmplitude(wave, 2), 0.0, 1e-9) << k;
        // Only tested while that harmonic is below half the table length, the highest one a single
        // period can hold.
        if (highestOdd + 2 < OscBank::kWaveLength / 2) {
            EXPECT_NEAR(harmonicAmplitude(wave, highestOdd + 2), 0.0, 1e-9) << k;
        }
        // Half a period later the square wave is inverted.
        EXPECT_DOUBLE_EQ(wave[100], -wave[100 + OscBank::kWaveLength / 2]) << k;
    }
}

// The instrument's wave sets are data generated when it is built; summed again here, harmonic by
// harmonic, they must come out the same to the last bit.
TEST(OscBankTables, WaveSetsEqualTheirConstructionBitForBit) {
    // Both sides must agree on the number and length of wave sets, or the byte comparison below
    // would read past one of them.
    static_assert(wavesets::kCount == OscBank::kWaveSets && wavesets::kLength == OscBank::kWaveLength);
    std::vector<double> constructed(OscBank::kWaveLength);
    for (int k = 0; k < OscBank::kWaveSets; ++k) {
        wavesets::construct(k, constructed.data());
        // memcmp compares raw bytes, so even a last-bit rounding difference or a zero of the other
        // sign fails.
        EXPECT_EQ(std::memcmp(constructed.data(), OscBank::waveSet(k), sizeof(double) * OscBank::kWaveLength), 0)
            << "wave set " << k;
    }
}

TEST(OscBank, KeyAnOctaveUpReadsTheSameAccumulatorShiftedByOne) {
    OscBank bank = tunedBank(kRate);
    bool sounded = false;
    for (int i = 0; i < 5000; ++i) {
        const OscBank::Footages key21 = bank.process(21);
        const OscBank::Footages key33 = bank.process(33);
        // Footage j + 1 of a key equals footage j of the key 12 above, since both sound the same
        // note.
        ASSERT_EQ(key33.value[0], key21.value[1]) << i;
        ASSERT_EQ(key33.value[1], key21.value[2]) << i;
        // Guards against passing only because every read was zero.
        sounded = sounded || key21.value[0] != 0.0;
        bank.advance();
    }
    EXPECT_TRUE(sounded);
}

TEST(OscBank, FootagesOutsideTheKeyboardAreSilent) {
    OscBank bank = tunedBank(kRate);
    // Moves the phases away from 0, where every wave reads zero, so silence here comes from the
    // range check alone.
    for (int i = 0; i < 3000; ++i) bank.advance();
    struct Case {
        int key;
        bool sounds[4];
    } const kCases[] = {
        {0, {false, false, true, true}},     {8, {false, false, true, true}},     {9, {false, true, true, true}},
        {21, {true, true, true, true}},      {91, {true, true, true, true}},      {92, {true, true, true, false}},
        {104, {true, true, false, false}},   {116, {true, false, false, false}},  {127, {true, false, false, false}},
        {128, {false, false, false, false}}, {140, {false, false, false, false}}, {-1, {false, false, false, false}},
    };
    for (const Case& c : kCases) {
        bool heard[4] = {};
        // Each case scans its own copy so all start from the same phases.
        OscBank scan = bank;
        for (int i = 0; i < 400; ++i, scan.advance()) {
            const OscBank::Footages out = scan.process(c.key);
            for (int j = 0; j < 4; ++j) heard[j] = heard[j] || out.value[j] != 0.0;
        }
        for (int j = 0; j < 4; ++j) EXPECT_EQ(heard[j], c.sounds[j]) << "key " << c.key << " footage " << j;
    }
}

TEST(OscBank, AFootageReadsTheSampleOfTheNoteItSounds) {
    OscBank bank = tunedBank(kRate);
    // A fractional offset, so footages read between semitones.
    bank.update(0.37);
    for (int i = 0; i < 2000; ++i, bank.advance()) {
        for (int key : {9, 21, 45, 69, 100, 116, 127}) {
            const OscBank::Footages footages = bank.process(key);
            for (int j = 0; j < 4; ++j) {
                const int note = key + 12 * j;
                if (note >= 21 && note <= 127) {
                    ASSERT_EQ(footages.value[j], bank.noteValue(bank.tapFor(note)));
                }
            }
        }
    }
}

TEST(OscBank, UpdateRecomputesOnlyWhenPitchOrTuningChanged) {
    OscBank bank = tunedBank(kRate);
    const OscBank::PitchTables& tables = bank.pitchTables();
    bank.update(1.0);
    // An offset of 1.0 moves accumulator 0 up 128 steps, one semitone, to 2688 + 128.
    EXPECT_EQ(bank.increment(0), tables.freq2PhInc[2688 + 128]);
    bank.update(1.0);
    EXPECT_EQ(bank.increment(0), tables.freq2PhInc[2688 + 128]);
    bank.setTuning(-1.0);     // -64 steps
    bank.setMasterTune(0.5);  // +32 steps
    bank.update(1.0);
    // The offset 1.0 (+128), tuning -1.0 (-64) and master tune 0.5 (+32) sum to +96, which is 2688
    // + 128 - 32.
    EXPECT_EQ(bank.increment(0), tables.freq2PhInc[2688 + 128 - 32]);
    bank.setTuning(0.0);
    bank.update(0.0);

    // A new sample rate restarts a bank at phase 0, standing still until its pitch is applied again.
    bank.setSampleRate(48000.0);
    bank.update(0.0);
    EXPECT_EQ(bank.increment(0), 0);
    EXPECT_TRUE(standsStill(bank));
    bank.setMasterTune(0.0);
    bank.update(0.0);
    EXPECT_EQ(bank.increment(0), bank.pitchTables().freq2PhInc[2688]);
}

TEST(OscBank, PitchOffsetsSaturateAtTheEndsOfTheRange) {
    OscBank bank = tunedBank(kRate);
    const OscBank::PitchTables& tables = bank.pitchTables();
    // Offsets are clamped into the pitch table: too low reads entry 0, too high reads
    // kMaxPitchIndex, and a NaN offset leaves the increments at their zero-offset value.
    bank.update(-40.0);  // accumulators 0..11 would sit at notes -19..-8
    for (int k = 0; k < OscBank::kAccumulators; ++k) EXPECT_EQ(bank.increment(k), tables.freq2PhInc[0]);
    bank.update(1e12);
    for (int k = 0; k < OscBank::kAccumulators; ++k) EXPECT_EQ(bank.increment(k), tables.freq2PhInc[kMaxPitchIndex]);
    bank.update(std::nan(""));
    EXPECT_EQ(bank.increment(0), tables.freq2PhInc[2688]);
}

TEST(OscBank, BanksAtDifferentRatesKeepTheirOwnIncrements) {
    OscBank at44 = tunedBank(kRate);
    OscBank at96 = tunedBank(96000.0);
    OscBank another44 = tunedBank(kRate);
    EXPECT_EQ(at44.increment(0), 167391);
    EXPECT_EQ(at96.increment(0), static_cast<int>(27.5 * 268435456.0 / 96000.0));
    // Banks at the same rate share one PitchTables object, while a bank at another rate keeps its
    // own.
    EXPECT_EQ(&at44.pitchTables(), &another44.pitchTables());
    // Setting the rate again on the 96 kHz bank must not alter the tables the 44.1 kHz banks read.
    at96.setSampleRate(96000.0);
    EXPECT_EQ(at44.pitchTables().sampleRate, kRate);
    EXPECT_EQ(at44.pitchTables().freq2PhInc[69 * 128], 2678267);
}

TEST(OscBank, PhasesWrapWithinOneCycleEvenAtVeryLowRates) {
    for (double rate : {8000.0, 1000.0, 10.0}) {
        OscBank bank = tunedBank(rate);
        // At low rates a high offset would ask for more than a full cycle per sample; increments
        // must still stay within one cycle, and the top note must use the last wave set.
        bank.update(100.0);  // the upper accumulators beyond one cycle per sample at low rates
        for (int k = 0; k < OscBank::kAccumulators; ++k) {
            EXPECT_GE(bank.increment(k), 0) << rate;
            EXPECT_LT(bank.increment(k), 1 << OscBank::kPhaseBits) << rate;
        }
        EXPECT_EQ(bank.pitchTables().midiNote2WaveSet[127], OscBank::kWaveSets - 1) << rate;
        for (int i = 0; i < 1000; ++i, bank.advance()) ASSERT_TRUE(std::isfinite(bank.process(60).value[0]));
    }
    // Zero, negative, NaN and sub-hertz rates give zero increments and a bank that stays silent.
    for (double rate : {0.0, -44100.0, std::nan(""), 0.5}) {
        OscBank bank = tunedBank(rate);
        EXPECT_EQ(bank.increment(0), 0) << rate;
        EXPECT_TRUE(standsStill(bank)) << rate;
    }
}
