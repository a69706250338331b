#pragma once
// The host's end of the plug-in's parameter edits when playing live. A DAW records them as
// automation; rz has nothing to record, so every call is answered at once, without a lock or an
// allocation, whichever thread makes it (a learned MIDI controller edits from the audio thread).

#include "host/unknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace rzstandalone {

class LiveComponentHandler : public rzhost::SharedObject<Steinberg::Vst::IComponentHandler> {
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
};

}  // namespace rzstandalone
