/*
 * Adapts one parameter-model object to the host's parameter interface. The constructor fills the
 * host-visible info once from the model, and each conversion override answers by calling the model
 * through the stored pointer. Text crosses the boundary through the two converters below, which
 * copy one unit at a time. Any normalized value the host receives from this class is clamped to
 * 0..1.
 */
#include "IPlugVST3_Parameter.h"

#include <algorithm>

#include "wdlstring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {

void ToUTF16(const char* ascii, TChar* out, int size) {
    if (size <= 0) return;
    int i = 0;
    // The cast through unsigned char keeps bytes 128..255 as code units 128..255 instead of
    // sign-extending them. The loop stops at size - 1 so the terminator always fits: with size
    // 128, at most 127 units are copied. A null input gives an empty string.
    for (; ascii && ascii[i] && i < size - 1; ++i) out[i] = static_cast<TChar>(static_cast<unsigned char>(ascii[i]));
    out[i] = 0;
}

void ToASCII(const TChar* utf16, char* out, int size) {
    if (size <= 0) return;
    int i = 0;
    // Any code unit of 128 or above becomes '?', so non-ASCII input keeps its length but loses its
    // characters.
    for (; utf16 && utf16[i] && i < size - 1; ++i) out[i] = utf16[i] < 128 ? static_cast<char>(utf16[i]) : '?';
    out[i] = 0;
}

IPlugVST3Parameter::IPlugVST3Parameter(IParam* param, ParamID id, UnitID unitId) : mIPlugParam(param) {
    info.id = id;
    ToUTF16(param->GetName(), info.title, 128);
    info.shortTitle[0] = 0;
    ToUTF16(param->GetLabel(), info.units, 128);
    // Non-continuous types report max minus min as steps: a range of 0..4 gives 4 steps, i.e. 5
    // values. Double parameters report 0, meaning continuous.
    info.stepCount = param->Type() == IParam::kTypeDouble ? 0 : static_cast<int32>(param->GetMax() - param->GetMin());
    info.defaultNormalizedValue = std::clamp(param->GetDefault(true), 0.0, 1.0);
    info.unitId = unitId;
    info.flags = (param->GetFlags() & IParam::kFlagCannotAutomate) ? 0 : ParameterInfo::kCanAutomate;
    if (param->Type() == IParam::kTypeEnum) info.flags |= ParameterInfo::kIsList;
    precision = param->GetDisplayPrecision();
    valueNormalized = info.defaultNormalizedValue;
}

void IPlugVST3Parameter::toString(ParamValue valueNormalized, String128 string) const {
    WDL_String display;
    mIPlugParam->GetDisplay(valueNormalized, true, display, true);
    ToUTF16(display.Get(), string, 128);
}

bool IPlugVST3Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const {
    char text[128];
    ToASCII(string, text, sizeof text);
    // This always reports success. Whatever the text parses to is converted and clamped into 0..1.
    valueNormalized = std::clamp(mIPlugParam->ToNormalized(mIPlugParam->StringToValue(text)), 0.0, 1.0);
    return true;
}

ParamValue IPlugVST3Parameter::toPlain(ParamValue valueNormalized) const {
    return mIPlugParam->FromNormalized(valueNormalized);
}

ParamValue IPlugVST3Parameter::toNormalized(ParamValue plainValue) const {
    return std::clamp(mIPlugParam->ToNormalized(plainValue), 0.0, 1.0);
}

}  // namespace iplug
