#pragma once
// Surface textures laid directly into a picture's pixels: the brushed metal of the face and the
// grain of the wooden cheeks. Both come from a fixed-seed generator, so every build draws the same
// pixels, and both are made at the picture's own resolution, so the 2x picture is as fine as its
// pixels allow instead of an enlargement.

#include "canvas.h"
#include "paint.h"
#include "rz.layout.h"

namespace artgen {

// Adds fine horizontal streaks of +-`depth` (0..1 of full brightness) to the opaque pixels of `region`.
void brushMetal(Canvas& canvas, const layout::Rect& region, double depth, unsigned seed);

// Fills `region` with vertical wood grain between the two colours.
void woodGrain(Canvas& canvas, const layout::Rect& region, const Colour& dark, const Colour& light, unsigned seed);

}  // namespace artgen
