// The six window sizes of the editor's menus, as scales of the remembered window.

#include "rz.h"

void RZ::resizeUI(GUI::GUISize size) { Synth::resizeUI(GUI::scaleOf(size)); }
