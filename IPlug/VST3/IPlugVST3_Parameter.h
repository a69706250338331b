#pragma once
// The exported form of one instrument parameter: its host-facing information and the text and
// value conversions, all answered by the parameter model.

#include "IPlugParameter.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace iplug {

// Writes an ASCII text into a UTF-16 buffer of `size` code units, always terminated.
void ToUTF16(const char* ascii, Steinberg::Vst::TChar* out, int size);
// Reads a UTF-16 text into an ASCII buffer of `size` bytes, always terminated.
void ToASCII(const Steinberg::Vst::TChar* utf16, char* out, int size);

class IPlugVST3Parameter : public Steinberg::Vst::Parameter {
public:
    IPlugVST3Parameter(IParam* param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);

    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    OBJ_METHODS(IPlugVST3Parameter, Steinberg::Vst::Parameter)

private:
    IParam* mIPlugParam;
};

}  // namespace iplug
