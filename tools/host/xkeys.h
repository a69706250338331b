#pragma once
// X11 key events as the VST 3 view interface wants them: a UTF-16 character, the SDK's virtual
// key for keys that have one, and the modifier bits.

#include "pluginterfaces/base/ftypes.h"

namespace rzhost {

struct ViewKey {
    Steinberg::char16 character = 0;
    Steinberg::int16 virtualKey = 0;
    Steinberg::int16 modifiers = 0;
};

// `keysym` as X looked it up for the event, `state` the event's modifier mask.
ViewKey translateXKey(unsigned long keysym, unsigned int state);

}  // namespace rzhost
