#pragma once
// X key events as the editor takes them: a Windows-style virtual-key code for the key that was
// pressed, the text it types in UTF-8, and the modifiers held.

#include <X11/Xlib.h>

#include <string>

#include "IPlugStructs.h"

namespace iplug {
namespace igraphics {

// The virtual-key code of the key (its unshifted keysym); 0 for keys without one.
int VirtualKeyFromKeysym(KeySym keysym);
// The character a keysym types, in UTF-8; empty for keys that type nothing.
std::string UTF8FromKeysym(KeySym keysym);
IKeyPress KeyPressFromXEvent(XKeyEvent& event);

}  // namespace igraphics
}  // namespace iplug
