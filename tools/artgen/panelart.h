#pragma once
// The background picture: the instrument's face with everything the controls sit on.

#include "canvas.h"
#include "typeface.h"

namespace artgen {

void drawPanel(Canvas& canvas, const Typeface& type);

}  // namespace artgen
