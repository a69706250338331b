#pragma once
// Small drawing helpers shared by every picture: colours, rounded shapes and soft shadows.

#include <cairo.h>

namespace artgen {

struct Colour {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    // The colour a fraction `t` of the way to `other`.
    Colour mix(const Colour& other, double t) const;
    // The colour with its red, green and blue multiplied by `factor` (clamped to 1).
    Colour scaled(double factor) const;
    Colour withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// 0..255 components.
constexpr Colour rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

void setSource(cairo_t* cr, const Colour& colour);
void addStop(cairo_pattern_t* pattern, double offset, const Colour& colour);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Fills the current path with a vertical gradient from `top` to `bottom` between y0 and y1.
void fillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom);

// A soft shadow under a rounded rectangle, spread `blur` units beyond it and fading out.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double blur, double alpha);
// A soft round shadow of radius `radius` fading out over `blur` units.
void softDisc(cairo_t* cr, double cx, double cy, double radius, double blur, double alpha);

// A line of the panel's print, sharp at both scales.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Colour& colour);

}  // namespace artgen
