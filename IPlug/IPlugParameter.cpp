/*
 * Implements parameter setup, value constraining, the mapping between real values and the
 * normalised range 0..1 through interchangeable shapes, and the conversion of values to and from
 * display text. The Init functions store name, range, flags and texts, set the current value to
 * the default, and derive a display precision from the step. They then clone the shape and let it
 * precompute from the final range, so a shape's Init always runs after min and max are settled.
 * GetDisplay and StringToValue both check display texts first, then numbers, and both apply the
 * negation flag.
 */
#include "IPlugParameter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace iplug {

namespace {
// Built-in formatting never writes more than this many characters.
constexpr int kMaxDisplayLength = 32;
// A minimum at or below zero has no logarithm; the exponential shape starts just above zero.
constexpr double kExpShapeSmallestMin = 1e-8;

// strncpy leaves no terminator when the source fills the buffer, so the last byte is forced to
// zero; a null source copies an empty text.
void copyText(char (&destination)[IParam::kMaxTextLength], const char* source) noexcept {
    std::strncpy(destination, source ? source : "", IParam::kMaxTextLength - 1);
    destination[IParam::kMaxTextLength - 1] = '\0';
}

// Rounds to a whole number with halves away from zero and keeps the result within int, so that
// any finite or infinite value can be shown with "%d".
int roundToInt(double value) noexcept {
    const double rounded = std::round(value);
    if (std::isnan(rounded)) return 0;
    // Clamping in double before the cast keeps the conversion defined for out-of-range values;
    // e.g. 1e12 and infinity both show as INT_MAX.
    return static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

double clampNormalized(double normalized) noexcept {
    // Written so that NaN gives 0.
    return normalized > 0.0 ? std::min(normalized, 1.0) : 0.0;
}
}  // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const noexcept {
    // Example: min 20, max 20000 and normalised 0.5 give 10010.
    return param.GetMin() + normalized * (param.GetMax() - param.GetMin());
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const noexcept {
    return (value - param.GetMin()) / (param.GetMax() - param.GetMin());
}

IParam::EDisplayType IParam::ShapePowCurve::GetDisplayType() const {
    // The display curve is the inverse of the power: 3 gives cube root, 2 square root, 0.5
    // squared, 0.3 cubed, and powers from 2/3 up to 1.5 count as linear.
    if (mPower > 2.5) return kDisplayCubeRoot;
    if (mPower > 1.5) return kDisplaySquareRoot;
    if (mPower < 0.4) return kDisplayCubed;
    if (mPower < 2.0 / 3.0) return kDisplaySquared;
    return kDisplayLinear;
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const noexcept {
    // Example: min 0, max 100, power 2 and normalised 0.5 give 25.
    return param.GetMin() + (param.GetMax() - param.GetMin()) * std::pow(normalized, mPower);
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const noexcept {
    return std::pow((value - param.GetMin()) / (param.GetMax() - param.GetMin()), 1.0 / mPower);
}

void IParam::ShapeExp::Init(const IParam& param) {
    // Example: min 20 and max 20000 give mAdd = ln 20 and mMul = ln 1000, so normalised 0.5 maps
    // to about 632.
    const double lowest = param.GetMin() > 0.0 ? param.GetMin() : kExpShapeSmallestMin;
    mAdd = std::log(lowest);
    mMul = std::log(param.GetMax() / lowest);
}

double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam&) const noexcept {
    return std::exp(mAdd + normalized * mMul);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam&) const noexcept {
    return (std::log(value) - mAdd) / mMul;
}

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc) {
    // The type is set only when none was set yet, so InitInt and InitEnum keep their own type when
    // they call through here.
    if (mType == kTypeNone) mType = kTypeDouble;
    copyText(mName, name);
    copyText(mLabel, label);
    copyText(mGroup, group);
    mMin = minVal;
    // The range is never narrower than one step.
    mMax = std::max(maxVal, minVal + step);
    mStep = step;
    mDefault = defaultVal;
    mUnit = unit;
    mFlags = flags;
    mDisplayFunction = displayFunc;
    Set(defaultVal);
    mDisplayPrecision = PrecisionForStep(step);
    // Each parameter gets its own copy of the shape, and that copy's Init reads this parameter's
    // final min and max.
    mShape = shape.Clone();
    mShape->Init(*this);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, int flags,
                     const char* group) {
    if (mType == kTypeNone) mType = kTypeInt;
    // Integers use step 1 and are always stepped, so Constrain rounds them to whole numbers.
    InitDouble(name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group);
}

void IParam::InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> texts, int flags,
                      const char* group) {
    if (mType == kTypeNone) mType = kTypeEnum;
    const int count = static_cast<int>(texts.size());
    // Values run from 0 to count-1; with one text or none, the one-step minimum in InitDouble
    // widens max to 1.
    InitDouble(name, defaultVal, 0.0, count - 1, 1.0, "", flags | kFlagStepped, group);
    int value = 0;
    // Texts are bound to values in list order, so the first text names 0.
    for (const char* text : texts) SetDisplayText(value++, text);
}

void IParam::SetDisplayText(double value, const char* text) {
    DisplayText entry{value, {}};
    copyText(entry.mText, text);
    // Duplicate values are kept; lookups by value return the earliest entry.
    mDisplayTexts.push_back(entry);
}

double IParam::Constrain(double value) const noexcept {
    // Example: step 0.5 rounds 1.3 to 1.5; a zero step skips rounding.
    if ((mFlags & kFlagStepped) && mStep > 0.0) value = std::round(value / mStep) * mStep;
    // Written so that NaN, which a host may send, lands on the minimum instead of being stored.
    if (!(value >= mMin)) return mMin;
    // Values above the range clamp to its top; e.g. with range 0..10, an input of 12 gives 10.
    return std::min(value, mMax);
}

double IParam::ToNormalized(double value) const noexcept {
    // The value is constrained before the shape sees it, and the result is clamped again, so
    // floating-point error in the shape cannot leave 0..1.
    return clampNormalized(mShape->ValueToNormalized(Constrain(value), *this));
}

// The label is hidden when the truncated current value has a display text, so a named state such
// as a text entry is shown without a unit.
const char* IParam::GetLabel() const noexcept { return *GetDisplayText(std::trunc(Value())) ? "" : mLabel; }

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const {
    // A display function always receives the real value, never the normalised one.
    if (normalized) value = FromNormalized(value);

    if (mDisplayFunction) {
        mDisplayFunction(value, display);
        return;
    }

    if (withDisplayText) {
        const char* text = GetDisplayText(value);
        if (*text) {
            display.Set(text, kMaxDisplayLength);
            return;
        }
    }

    double shown = (mFlags & kFlagNegateDisplay) ? -value : value;
    if (shown == 0.0) shown = 0.0;  // no "-0"

    // Precision 0 prints a rounded integer; otherwise the sign flag adds a leading plus to nonzero
    // values, e.g. 2.5 at precision 1 gives "+2.5" while 0 gives "0.0".
    if (mDisplayPrecision == 0)
        display.SetFormatted(kMaxDisplayLength, "%d", roundToInt(shown));
    else if ((mFlags & kFlagSignDisplay) && shown != 0.0)
        display.SetFormatted(kMaxDisplayLength, "%+.*f", mDisplayPrecision, shown);
    else
        display.SetFormatted(kMaxDisplayLength, "%.*f", mDisplayPrecision, shown);
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const {
    GetDisplay(display, withDisplayText);
    const char* label = GetLabel();
    // The label follows after one space, only when GetLabel returns one.
    if (*label) {
        display.Append(" ");
        display.Append(label);
    }
}

const char* IParam::GetDisplayText(double value) const noexcept {
    for (const DisplayText& entry : mDisplayTexts)
        if (entry.mValue == value) return entry.mText;
    return "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const noexcept {
    // An index out of range returns an empty text and leaves *value untouched.
    if (idx < 0 || idx >= NDisplayTexts()) return "";
    const DisplayText& entry = mDisplayTexts[static_cast<size_t>(idx)];
    if (value) *value = entry.mValue;
    return entry.mText;
}

bool IParam::MapDisplayText(const char* text, double& value) const noexcept {
    if (!text) return false;
    for (const DisplayText& entry : mDisplayTexts) {
        // The match is exact and case-sensitive against the stored texts.
        if (std::strcmp(entry.mText, text) == 0) {
            value = entry.mValue;
            return true;
        }
    }
    return false;
}

double IParam::StringToValue(const char* text) const noexcept {
    double value = 0.0;
    if (MapDisplayText(text, value)) return value;
    // Booleans and enums accept only their own texts; any other input reads as 0.
    if (mType == kTypeBool || mType == kTypeEnum) return 0.0;
    // A text with no number at its start reads as 0.
    value = text ? std::strtod(text, nullptr) : 0.0;
    // This undoes the display negation, so a typed value matches what GetDisplay showed.
    if (mFlags & kFlagNegateDisplay) value = -value;
    return Constrain(value);
}

int IParam::PrecisionForStep(double step) noexcept {
    int precision = 0;
    // Example: step 0.25 becomes 2.5 and then 25, giving precision 2; step 1 gives 0. The cap ends
    // the loop for steps such as 1/3 that never become whole.
    while (precision < kMaxDisplayPrecision && step != std::floor(step)) {
        ++precision;
        step *= 10.0;
    }
    return precision;
}

}  // namespace iplug
