#pragma once
// An interface of our own that the editor view offers besides the VST 3 ones: a picture of the
// open editor, rendered offscreen at its current size and scale, written to a PNG file. The window
// program uses it for screenshots; hosts never ask for it.

#include "pluginterfaces/base/funknown.h"

namespace iplug {

class IEditorSnapshot : public Steinberg::FUnknown {
public:
    // kResultOk once the file is written; kResultFalse while no editor is open or when the file
    // cannot be written.
    virtual Steinberg::tresult PLUGIN_API writePNG(const char* path) = 0;
};

// Asked for by this identifier (there is no class-wide FUID to define).
DECLARE_CLASS_IID(IEditorSnapshot, 0x5A3C1E27, 0x9B4D4F61, 0x8E2A7C05, 0xD16B93F4)

}  // namespace iplug
