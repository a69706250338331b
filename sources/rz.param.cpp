/*
 * Describes every parameter as a row of kParamTable, indexed by parameter number, and turns a row
 * into an iPlug IParam through initParameterFromTable. Small constexpr builders make the rows for
 * continuous, integer and two-state parameters. Continuous rows get a linear or a power-curve
 * shape from curvePower. Four display functions, chosen per row, format a value as decibels, a pan
 * ratio, cents or hertz.
 */
#include "rz.param.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "oscbank.h"

namespace {

using iplug::IParam;

// The longest texts the display functions can produce over their parameters' ranges.
constexpr int kShortTextLength = 8;
// Longer than kShortTextLength so that a frequency in hertz fits.
constexpr int kFrequencyTextLength = 12;

// The brass filter's knob covers the pitch indices from a quarter to three quarters of the
// full pitch range, MIDI notes 33.75 to 101.25.
constexpr double kFrequencyKnobSpan = 0.5;
// Example: the default knob value 0.7071 maps to 0.7071 × 0.5 + 0.25 ≈ 0.604 of the full pitch
// range.
constexpr double kFrequencyKnobOffset = 0.25;
constexpr double kFullPitchRange = kMaxPitchIndex;

// A tune value of -1..1 is shown as -50..50 cents; 0.5 shows as "25".
constexpr double kCentsPerTuneUnit = 50.0;
// A pan value of 0.25 shows as "75:25", for left then right.
constexpr double kPercent = 100.0;

enum class ParamKind { Double, Int, Enum };

// A power of 0 marks a linear shape; any other power a power curve with that exponent.
constexpr double kLinear = 0.0;

// One parameter's definition. min, max, defaultValue and step are in the parameter's own units,
// and display may be null for the default text.
struct ParamRow {
    const char* name;
    ParamKind kind;
    double min;
    double max;
    double defaultValue;
    double step;
    double curvePower;
    IParam::DisplayFunc display;
    const char* texts[2];  // enumerated rows: the texts for 0 and 1
};

constexpr double kInverseSqrt2 = 0.7071067811865476;

// Only enumerated rows have texts; they are two-state switches with range 0..1 and step 1.
constexpr ParamRow doubleRow(const char* name, double min, double max, double def, double step, double power,
                             IParam::DisplayFunc display) {
    // Continuous parameters use neither text.
    return {name, ParamKind::Double, min, max, def, step, power, display, {nullptr, nullptr}};
}
// text0 names state 0 and text1 names state 1.
constexpr ParamRow switchRow(const char* name, double def, const char* text0, const char* text1) {
    return {name, ParamKind::Enum, 0, 1, def, 1, kLinear, nullptr, {text0, text1}};
}
constexpr ParamRow onOffRow(const char* name, double def) { return switchRow(name, def, "Off", "On"); }
// Integer range with step 1, no shape and no custom display.
constexpr ParamRow intRow(const char* name, double min, double max, double def) {
    return {name, ParamKind::Int, min, max, def, 1, kLinear, nullptr, {nullptr, nullptr}};
}

// Row i defines parameter i, so the order must match the parameter indices. Tone rows run from 200
// to 12000 on a power-2 curve. The Tremolo, Vibrato and Chorus Phase speeds run 0..25 on the same
// curve.
const std::array<ParamRow, kNumParams> kParamTable = {{
    doubleRow("Volume Percussive", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Ensemble", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Pan Percussive", 0, 1, 0.5, 0.01, kLinear, setDisplayTextForPan),
    doubleRow("Pan Ensemble", 0, 1, 0.5, 0.01, kLinear, setDisplayTextForPan),
    doubleRow("Total Tune", -1, 1, 0, 0.01, kLinear, setDisplayTextForTune),
    doubleRow("Tune A", -1, 1, 0, 0.01, kLinear, setDisplayTextForTune),
    doubleRow("Tune B", -1, 1, 0, 0.01, kLinear, setDisplayTextForTune),
    onOffRow("Octave Up", 0),
    doubleRow("Brass fc", 0, 1, kInverseSqrt2, 0.01, 0.5, setDisplayTextForFrequency),
    doubleRow("Electric Piano Key-Click", 0, 1, 0, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Tone Percussive", 200, 12000, 5000, 1, 2, nullptr),
    doubleRow("Tone Ensemble", 200, 12000, 5000, 1, 2, nullptr),
    onOffRow("Perc: Sustain", 0),
    onOffRow("Perc: Electric Piano", 0),
    onOffRow("Perc: Clavi", 0),
    onOffRow("Perc: Piano", 0),
    onOffRow("Perc: Harmonics", 0),
    onOffRow("Perc: Tremolo", 0),
    doubleRow("Perc: Tremolo Speed", 0, 25, 4.6, 0.01, 2, nullptr),
    doubleRow("Perc: Decay", 0, 1, 0.5, 0.01, kLinear, nullptr),
    onOffRow("Ens: Brass", 0),
    onOffRow("Ens: Organ", 0),
    // The switch is named for turning vibrato off, yet its first state shows the vibrato as on.
    switchRow("Ens: Vibrato Off", 0, "On", "Off"),
    onOffRow("Ens: Chorus", 0),
    onOffRow("Ens: Strings I", 0),
    onOffRow("Ens: Strings II", 0),
    onOffRow("Ens: A/R Variable", 0),
    doubleRow("Ens: Attack", 0, 1, 0.1, 0.01, kLinear, nullptr),
    doubleRow("Ens: Release", 0, 1, 0.1, 0.01, kLinear, nullptr),
    onOffRow("Chorus Phase Percussive", 0),
    onOffRow("Chorus Phase Ensemble", 0),
    doubleRow("Volume Electric Piano", 0, 2, 0.9, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Clavi", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Piano", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Harmonics", 0, 2, 0.5, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Brass", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Organ", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Chorus", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Strings 1", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    doubleRow("Volume Strings 2", 0, 2, 1, 0.01, kLinear, setDisplayTextForDB),
    intRow("Pitch Bend", -12, 12, 2),
    doubleRow("Mod. Wheel", 0, 1, 0.5, 0.01, kLinear, nullptr),
    doubleRow("Velocity", 0, 1, 0, 0.01, kLinear, nullptr),
    doubleRow("Brass Peak", 0, 1, 0.3, 0.01, kLinear, nullptr),
    doubleRow("Brass EG Intensity", 0, 1, 0.3, 0.01, kLinear, nullptr),
    doubleRow("Brass Attack", 0, 1, 0.25, 0.01, kLinear, nullptr),
    doubleRow("Brass Decay", 0, 1, 0.35, 0.01, kLinear, nullptr),
    doubleRow("Vibrato Speed", 0, 25, 5.3, 0.01, 2, nullptr),
    doubleRow("Vibrato Chorus Depth", 0, 1, 0.18, 0.01, kLinear, nullptr),
    doubleRow("Vibrato Strings Depth", 0, 1, 0.09, 0.01, kLinear, nullptr),
    doubleRow("Chorus Phase Speed", 0, 25, 3.1, 0.01, 2, nullptr),
    doubleRow("Chorus Phase Depth", 0, 1, 0.05, 0.01, kLinear, nullptr),
    onOffRow("Chorus Phase X-Stereo", 1),
}};

// The pitch index shown for a knob position, kept within the indices the conversion clamps to so
// that any value converts safely.
int frequencyPitchIndex(double value) noexcept {
    // Example: value 1 gives 0.75 of the range, and value 3 gives 1.75, which is clamped to the
    // full range. The negated comparison also catches NaN, which returns the lowest index.
    const double pitch = std::round((value * kFrequencyKnobSpan + kFrequencyKnobOffset) * kFullPitchRange);
    if (!(pitch >= -kFullPitchRange)) return -static_cast<int>(kFullPitchRange);
    return static_cast<int>(std::min(pitch, kFullPitchRange));
}

// The lambda holds the arguments every continuous row shares: empty label and group, no flags, the
// custom unit, and the row's display function.
void initDoubleFromRow(IParam& param, const ParamRow& row) {
    const auto init = [&](const IParam::Shape& shape) {
        param.InitDouble(row.name, row.defaultValue, row.min, row.max, row.step, "", 0, "", shape, IParam::kUnitCustom,
                         row.display);
    };
    // An exact comparison is enough because kLinear is written as the literal 0.
    if (row.curvePower == kLinear)
        init(IParam::ShapeLinear());
    else
        init(IParam::ShapePowCurve(row.curvePower));
}

}  // namespace

// Converts amplitude to decibels: 2 shows as "6.0", 1 as "0.0", 0.5 as "-6.0". Zero or below shows
// "-oo" because log10 has no value there.
void setDisplayTextForDB(double value, WDL_String& display) {
    if (value <= 0.0)
        display.Set("-oo");
    else
        display.SetFormatted(kShortTextLength, "%.1f", 20.0 * std::log10(value));
}

void setDisplayTextForPan(double value, WDL_String& display) {
    display.SetFormatted(kShortTextLength, "%.0f:%.0f", (1.0 - value) * kPercent, value * kPercent);
}

void setDisplayTextForTune(double value, WDL_String& display) {
    display.SetFormatted(kShortTextLength, "%.0f", value * kCentsPerTuneUnit);
}

// The pitch index is clamped first, then converted to hertz and truncated to a whole number.
void setDisplayTextForFrequency(double value, WDL_String& display) {
    display.SetFormatted(kFrequencyTextLength, "%d", static_cast<int>(convert2Hz(frequencyPitchIndex(value))));
}

void initParameterFromTable(iplug::IParam& param, int index) {
    // An out-of-range index leaves the parameter untouched.
    if (index < 0 || index >= kNumParams) return;
    const ParamRow& row = kParamTable[static_cast<size_t>(index)];
    switch (row.kind) {
        case ParamKind::Double:
            initDoubleFromRow(param, row);
            break;
        case ParamKind::Int:
            param.InitInt(row.name, static_cast<int>(row.defaultValue), static_cast<int>(row.min),
                          static_cast<int>(row.max));
            break;
        case ParamKind::Enum:
            // The row's two texts become the names of states 0 and 1.
            param.InitEnum(row.name, static_cast<int>(row.defaultValue), {row.texts[0], row.texts[1]});
            break;
    }
}
