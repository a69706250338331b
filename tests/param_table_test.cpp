/*
 * Checks that the instrument's parameter table, built by initParameterFromTable one index at a
 * time, matches a hand-written copy of its names, types, ranges, defaults, precisions and default
 * texts. It also checks that the custom display functions format values as expected. Before each
 * test, the fixture fills a fresh array of IParam in index order. shown() renders a value through
 * a parameter's own GetDisplay, while call() runs a bare display function directly, so formatting
 * can be tested apart from any parameter's range. No test depends on another, because SetUp
 * rebuilds every parameter.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "IPlugParameter.h"
#include "rz.param.h"

using iplug::IParam;

namespace {

// One row of the instrument's parameter table as the user and the host see it.
struct Row {
    // Expected parameter index; the first test requires it to equal the row's position, so rows
    // must stay in index order.
    int index;
    const char* name;
    IParam::EParamType type;
    // Real-world values compared with EXPECT_EQ, so they must match the initialisation code
    // exactly, not just approximately.
    double min, max, defaultValue;
    int precision;
    // Text GetDisplay produces for the default value, passed as a real value rather than a
    // normalised one.
    const char* defaultShown;
    // Normalised default, compared within 1e-6 because it is rounded to six digits here. It
    // follows from the shape: Vibrato Speed's 5.3 on 0..25 with a power of 2 gives sqrt(5.3 / 25)
    // = sqrt(0.212) ≈ 0.460435, and Pitch Bend's 2 on -12..12 gives 14 / 24 ≈ 0.583333.
    double defaultNormalized;
};

// Short aliases that keep the table's type column narrow.
constexpr IParam::EParamType D = IParam::kTypeDouble;
constexpr IParam::EParamType E = IParam::kTypeEnum;
constexpr IParam::EParamType I = IParam::kTypeInt;

const Row kRows[] = {
    {kVolumePercussive, "Volume Percussive", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeEnsemble, "Volume Ensemble", D, 0, 2, 1, 2, "0.0", 0.5},
    {kPanPercussive, "Pan Percussive", D, 0, 1, 0.5, 2, "50:50", 0.5},
    {kPanEnsemble, "Pan Ensemble", D, 0, 1, 0.5, 2, "50:50", 0.5},
    {kTotalTune, "Total Tune", D, -1, 1, 0, 2, "0", 0.5},
    {kTuneA, "Tune A", D, -1, 1, 0, 2, "0", 0.5},
    {kTuneB, "Tune B", D, -1, 1, 0, 2, "0", 0.5},
    {kOctaveUp, "Octave Up", E, 0, 1, 0, 0, "Off", 0},
    {kBrassFc, "Brass fc", D, 0, 1, 0.7071067811865476, 2, "904", 0.5},
    {kElectricPianoKeyClick, "Electric Piano Key-Click", D, 0, 1, 0, 2, "-oo", 0},
    {kTonePercussive, "Tone Percussive", D, 200, 12000, 5000, 0, "5000", 0.637793},
    {kToneEnsemble, "Tone Ensemble", D, 200, 12000, 5000, 0, "5000", 0.637793},
    {kPercSustain, "Perc: Sustain", E, 0, 1, 0, 0, "Off", 0},
    {kPercElectricPiano, "Perc: Electric Piano", E, 0, 1, 0, 0, "Off", 0},
    {kPercClavi, "Perc: Clavi", E, 0, 1, 0, 0, "Off", 0},
    {kPercPiano, "Perc: Piano", E, 0, 1, 0, 0, "Off", 0},
    {kPercHarmonics, "Perc: Harmonics", E, 0, 1, 0, 0, "Off", 0},
    {kPercTremolo, "Perc: Tremolo", E, 0, 1, 0, 0, "Off", 0},
    {kPercTremoloSpeed, "Perc: Tremolo Speed", D, 0, 25, 4.6, 2, "4.60", 0.428952},
    {kPercDecay, "Perc: Decay", D, 0, 1, 0.5, 2, "0.50", 0.5},
    {kEnsBrass, "Ens: Brass", E, 0, 1, 0, 0, "Off", 0},
    {kEnsOrgan, "Ens: Organ", E, 0, 1, 0, 0, "Off", 0},
    {kEnsVibratoOff, "Ens: Vibrato Off", E, 0, 1, 0, 0, "On", 0},
    {kEnsChorus, "Ens: Chorus", E, 0, 1, 0, 0, "Off", 0},
    {kEnsStrings1, "Ens: Strings I", E, 0, 1, 0, 0, "Off", 0},
    {kEnsStrings2, "Ens: Strings II", E, 0, 1, 0, 0, "Off", 0},
    {kEnsARVariable, "Ens: A/R Variable", E, 0, 1, 0, 0, "Off", 0},
    {kEnsAttack, "Ens: Attack", D, 0, 1, 0.1, 2, "0.10", 0.1},
    {kEnsRelease, "Ens: Release", D, 0, 1, 0.1, 2, "0.10", 0.1},
    {kChorusPhasePercussive, "Chorus Phase Percussive", E, 0, 1, 0, 0, "Off", 0},
    {kChorusPhaseEnsemble, "Chorus Phase Ensemble", E, 0, 1, 0, 0, "Off", 0},
    {kVolumeElectricPiano, "Volume Electric Piano", D, 0, 2, 0.9, 2, "-0.9", 0.45},
    {kVolumeClavi, "Volume Clavi", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumePiano, "Volume Piano", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeHarmonics, "Volume Harmonics", D, 0, 2, 0.5, 2, "-6.0", 0.25},
    {kVolumeBrass, "Volume Brass", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeOrgan, "Volume Organ", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeChorus, "Volume Chorus", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeStrings1, "Volume Strings 1", D, 0, 2, 1, 2, "0.0", 0.5},
    {kVolumeStrings2, "Volume Strings 2", D, 0, 2, 1, 2, "0.0", 0.5},
    {kPitchBend, "Pitch Bend", I, -12, 12, 2, 0, "2", 0.583333},
    {kModWheel, "Mod. Wheel", D, 0, 1, 0.5, 2, "0.50", 0.5},
    {kVelocity, "Velocity", D, 0, 1, 0, 2, "0.00", 0},
    {kBrassPeak, "Brass Peak", D, 0, 1, 0.3, 2, "0.30", 0.3},
    {kBrassEGIntensity, "Brass EG Intensity", D, 0, 1, 0.3, 2, "0.30", 0.3},
    {kBrassAttack, "Brass Attack", D, 0, 1, 0.25, 2, "0.25", 0.25},
    {kBrassDecay, "Brass Decay", D, 0, 1, 0.35, 2, "0.35", 0.35},
    {kVibratoSpeed, "Vibrato Speed", D, 0, 25, 5.3, 2, "5.30", 0.460435},
    {kVibratoChorusDepth, "Vibrato Chorus Depth", D, 0, 1, 0.18, 2, "0.18", 0.18},
    {kVibratoStringsDepth, "Vibrato Strings Depth", D, 0, 1, 0.09, 2, "0.09", 0.09},
    {kChorusPhaseSpeed, "Chorus Phase Speed", D, 0, 25, 3.1, 2, "3.10", 0.352136},
    {kChorusPhaseDepth, "Chorus Phase Depth", D, 0, 1, 0.05, 2, "0.05", 0.05},
    {kChorusPhaseXStereo, "Chorus Phase X-Stereo", E, 0, 1, 1, 0, "On", 1},
};
// Adding a parameter without adding a row here fails at compile time, not at run time.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kNumParams, "one row per parameter");

// The instrument's parameters, initialised in index order as the plug-in does.
struct ParamTable : ::testing::Test {
    // Indexed by parameter index; default-constructed, then filled by SetUp.
    std::array<IParam, kNumParams> params;

    void SetUp() override {
        // Each element is initialised in place by index, in the same order the plug-in uses.
        for (int i = 0; i < kNumParams; ++i) initParameterFromTable(params[i], i);
    }
    // When normalized is true, GetDisplay first maps the value into the parameter's range, so
    // TuneB's normalised 1.0 becomes 1.0 on -1..1 and shows "50".
    std::string shown(int index, double value, bool normalized = false) const {
        WDL_String text;
        params[index].GetDisplay(value, normalized, text);
        return text.Get();
    }
};

// Bypasses any IParam, so inputs far outside a knob's range (1e300, negatives) reach the function
// unclamped.
std::string call(void (*displayFunction)(double, WDL_String&), double value) {
    WDL_String text;
    displayFunction(value, text);
    return text.Get();
}

}  // namespace

TEST_F(ParamTable, EveryRowMatchesTheTable) {
    for (int i = 0; i < kNumParams; ++i) {
        const Row& row = kRows[i];
        const IParam& p = params[row.index];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.index, i);
        EXPECT_STREQ(p.GetName(), row.name);
        EXPECT_EQ(p.Type(), row.type);
        EXPECT_EQ(p.GetMin(), row.min);
        EXPECT_EQ(p.GetMax(), row.max);
        EXPECT_EQ(p.GetDefault(), row.defaultValue);
        // Initialisation sets the current value to the default, so both must match the row.
        EXPECT_EQ(p.Value(), row.defaultValue);
        EXPECT_EQ(p.GetDisplayPrecision(), row.precision);
        EXPECT_EQ(shown(i, p.Value()), row.defaultShown);
        // Within 1e-6 because the row's normalised defaults are written to six decimal places.
        EXPECT_NEAR(p.GetDefault(true), row.defaultNormalized, 1e-6);
        // Every parameter is automatable and unadorned; only integer and enumerated ones step.
        const int expectedFlags = row.type == D ? 0 : IParam::kFlagStepped;
        // Double parameters carry no kFlagStepped, which is why the next test can store values
        // that fall off their step.
        EXPECT_EQ(p.GetFlags(), expectedFlags);
        EXPECT_STREQ(p.GetLabel(), "");
        EXPECT_STREQ(p.GetGroup(), "");
        EXPECT_EQ(p.Unit(), IParam::kUnitCustom);
        // Only switches have display texts (two each). Texts such as "-oo" or "50:50" on double
        // rows come from display functions instead.
        EXPECT_EQ(p.NDisplayTexts(), row.type == E ? 2 : 0);
    }
}

TEST_F(ParamTable, DoubleParametersAreNotRoundedToTheirStep) {
    params[kPercDecay].Set(0.123);
    EXPECT_EQ(params[kPercDecay].Value(), 0.123);
    // Tone Percussive shows zero decimals, yet an unstepped parameter still keeps 5000.4 exactly.
    params[kTonePercussive].Set(5000.4);
    EXPECT_EQ(params[kTonePercussive].Value(), 5000.4);
}

TEST_F(ParamTable, SwitchesShowOffAndOnExceptTheReversedVibratoSwitch) {
    EXPECT_EQ(shown(kOctaveUp, 0), "Off");
    EXPECT_EQ(shown(kOctaveUp, 1), "On");
    // Vibrato Off shows "On" at 0 and "Off" at 1, and parsing "Off" yields 1, so its texts run
    // opposite to every other switch.
    EXPECT_EQ(shown(kEnsVibratoOff, 0), "On");
    EXPECT_EQ(shown(kEnsVibratoOff, 1), "Off");
    EXPECT_EQ(params[kEnsVibratoOff].StringToValue("Off"), 1.0);
}

TEST_F(ParamTable, PitchBendStepsToWholeSemitones) {
    // On -12..12 a normalised input maps to n * 24 - 12: 0.5 gives 0, 0.52 gives 0.48 which rounds
    // to 0, and 0.53 gives 0.72 which rounds to 1.
    params[kPitchBend].SetNormalized(0.5);
    EXPECT_EQ(params[kPitchBend].Value(), 0.0);
    params[kPitchBend].SetNormalized(0.52);
    EXPECT_EQ(params[kPitchBend].Value(), 0.0);
    params[kPitchBend].SetNormalized(0.53);
    EXPECT_EQ(params[kPitchBend].Value(), 1.0);
}

TEST_F(ParamTable, PowerCurvesPlaceHalfTravelWhereTheShapeSays) {
    // A power of 2 puts half of the travel at a quarter of the range; a power of 0.5 puts a
    // quarter of the travel at half of the range.
    EXPECT_DOUBLE_EQ(params[kVibratoSpeed].FromNormalized(0.5), 6.25);
    // Tone also uses a power of 2: 0.5 squared is 0.25, so 200 + 11800 * 0.25 = 3150.
    EXPECT_DOUBLE_EQ(params[kTonePercussive].FromNormalized(0.5), 200 + 11800 * 0.25);
    // With a power of 0.5 on 0..1, sqrt(0.25) = 0.5.
    EXPECT_DOUBLE_EQ(params[kBrassFc].FromNormalized(0.25), 0.5);
    // Volume Brass reaches 0.5 at a quarter of its travel, which matches a straight map over 0..2
    // (0.25 * 2).
    EXPECT_DOUBLE_EQ(params[kVolumeBrass].FromNormalized(0.25), 0.5);
}

TEST_F(ParamTable, DisplayFunctionsAreAttachedToTheirRows) {
    // Gain 0 shows "-oo", so Volume Organ is formatted as decibels of a gain factor.
    EXPECT_EQ(shown(kVolumeOrgan, 0.0), "-oo");
    EXPECT_EQ(shown(kPanEnsemble, 1.0), "0:100");
    // The third argument makes this normalised; on -1..1, 1.0 stays 1.0, which is shown as 50
    // cents.
    EXPECT_EQ(shown(kTuneB, 1.0, true), "50");
    EXPECT_EQ(shown(kBrassFc, 1.0, true), "2835");
    // Precision 0 drops the fraction, so 200.4 shows as "200".
    EXPECT_EQ(shown(kToneEnsemble, 200.4), "200");
}

TEST(DisplayFunctions, DecibelsOfAGainFactor) {
    struct Case {
        double value;
        const char* shown;
    };
    // Gains are shown as 20·log10(g) with one decimal: 0.5 gives -6.02, shown as "-6.0", and 0.01
    // gives "-40.0". Zero and negative gains show "-oo", while a tiny positive gain such as 1e-300
    // still gives a finite "-6000.0".
    const Case cases[] = {{0.0, "-oo"}, {-0.5, "-oo"}, {2.0, "6.0"},  {0.01, "-40.0"},
                          {1.0, "0.0"}, {0.5, "-6.0"}, {0.9, "-0.9"}, {1e-300, "-6000.0"}};
    for (const Case& c : cases) EXPECT_EQ(call(setDisplayTextForDB, c.value), c.shown) << c.value;
}

TEST(DisplayFunctions, PanAsLeftToRightPercentages) {
    struct Case {
        double value;
        const char* shown;
    };
    // Left share is (1 - v) · 100 and right share is v · 100, so 0.25 shows "75:25".
    const Case cases[] = {{0.5, "50:50"}, {0.0, "100:0"}, {1.0, "0:100"}, {0.25, "75:25"}};
    for (const Case& c : cases) EXPECT_EQ(call(setDisplayTextForPan, c.value), c.shown) << c.value;
}

TEST(DisplayFunctions, TuneInCents) {
    struct Case {
        double value;
        const char* shown;
    };
    // The value times 50 gives cents: 0.31 gives 15.5, shown as "16", and -0.5 gives "-25".
    const Case cases[] = {{-1.0, "-50"}, {0.0, "0"}, {1.0, "50"}, {0.31, "16"}, {-0.5, "-25"}};
    for (const Case& c : cases) EXPECT_EQ(call(setDisplayTextForTune, c.value), c.shown) << c.value;
}

TEST(DisplayFunctions, FrequencyOfTheBrassFilterKnob) {
    struct Case {
        double value;
        const char* shown;
    };
    // The default 0.7071… shows "904", the same text as the Brass fc row's defaultShown.
    const Case cases[] = {{0.0, "57"},
                          {0.5, "403"},
                          {0.7071067811865476, "904"},
                          {1.0, "2835"},
                          // Far outside the knob's range the pitch is held at the table's ends.
                          {1e300, "19912"},
                          {-1e300, "0"}};
    for (const Case& c : cases) EXPECT_EQ(call(setDisplayTextForFrequency, c.value), c.shown) << c.value;
}

TEST(ParamTableInit, IndicesOutsideTheTableLeaveTheParameterUntouched) {
    IParam p;
    // kNumParams and -1 both lie outside the table; afterwards the parameter still has its fresh
    // state (no type, empty name).
    initParameterFromTable(p, kNumParams);
    initParameterFromTable(p, -1);
    EXPECT_EQ(p.Type(), IParam::kTypeNone);
    EXPECT_STREQ(p.GetName(), "");
}
