#pragma once
// Colours handed to Cairo: a style's IColor (its channels clamped to 0..255), or the 0xRRGGBB of the
// platform's own windows.

#include <cairo.h>

#include <algorithm>

#include "IGraphicsStructs.h"

namespace iplug {
namespace igraphics {

inline void SetSourceColor(cairo_t* cr, const IColor& color) {
    auto channel = [](int value) { return std::clamp(value, 0, 255) / 255.0; };
    cairo_set_source_rgba(cr, channel(color.R), channel(color.G), channel(color.B), channel(color.A));
}

inline void SetSourceRGB(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace igraphics
}  // namespace iplug
