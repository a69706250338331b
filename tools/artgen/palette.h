/*
 * Holds the panel's fixed colours as constants built with rgb from 0 to 255 components. All are
 * opaque except kEngraving. The percussive and ensemble pairs are the two section colours, and the
 * panel uses them for nameplates.
 */
#pragma once
// The panel's colours.

#include "paint.h"

namespace artgen::palette {

constexpr Colour kFace = rgb(38, 39, 42);
constexpr Colour kFaceTop = rgb(46, 47, 50);
constexpr Colour kHeader = rgb(22, 22, 24);
constexpr Colour kWoodDark = rgb(58, 30, 14);
constexpr Colour kWoodLight = rgb(122, 70, 36);

constexpr Colour kPrint = rgb(214, 212, 204);     // labels and scales
constexpr Colour kPrintDim = rgb(150, 148, 142);  // minor ticks
constexpr Colour kTitle = rgb(236, 232, 222);     // area titles
// Its 0.55 alpha lets the brushed face show through frame lines and brackets.
constexpr Colour kEngraving = rgb(196, 194, 186, 0.55);

constexpr Colour kPercussive = rgb(236, 120, 40);  // the warm family
constexpr Colour kPercussiveLight = rgb(246, 176, 64);
constexpr Colour kEnsemble = rgb(52, 140, 214);  // the cool family
constexpr Colour kEnsembleLight = rgb(96, 196, 226);
constexpr Colour kNeutralTab = rgb(214, 208, 192);

constexpr Colour kIvory = rgb(232, 226, 208);
constexpr Colour kLampRed = rgb(255, 48, 32);
constexpr Colour kLampAmber = rgb(255, 170, 40);
constexpr Colour kGlass = rgb(8, 12, 14);

}  // namespace artgen::palette
