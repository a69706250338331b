#pragma once
// An interface of our own that the plug-in offers besides the VST 3 ones: the whole bank of
// programs, for our own host, which keeps it between runs. DAWs never ask for it and keep what
// getState gives them; the plug-in offers them no program list.

#include "pluginterfaces/base/funknown.h"

namespace Steinberg {
class IBStream;
}

namespace iplug {

class IRZBankState : public Steinberg::FUnknown {
public:
    // Writes the bank as the bytes of a bank file: every program's name, whether it was ever
    // filled and its stored sound, and which program is current. kResultFalse when the stream
    // does not take every byte. Main thread.
    virtual Steinberg::tresult PLUGIN_API getBank(Steinberg::IBStream* stream) = 0;
    // Reads the rest of the stream as such bytes and makes them the bank, its current program
    // included, as a bank load from the editor does. A bank that is cut short, damaged or another
    // plug-in's changes nothing and gives kResultFalse. Main thread.
    virtual Steinberg::tresult PLUGIN_API setBank(Steinberg::IBStream* stream) = 0;
};

// Asked for by this identifier (there is no class-wide FUID to define).
DECLARE_CLASS_IID(IRZBankState, 0xA644ACA1, 0x26F747FD, 0xA503D30B, 0x5E0DEABD)

}  // namespace iplug
