/*
 * Implements the colour arithmetic and the small cairo helpers. roundedRect only adds a sub-path,
 * so callers follow it with their own fill or stroke. fillVertical, softShadow, softDisc and line
 * end in a fill or stroke, which uses up the current path and leaves their colour or pattern as
 * the source. Each gradient pattern is created and destroyed inside the call that uses it.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

// This is linear between the two colours on all four channels: t = 0 gives this colour, t = 1
// gives `other`, and t is not clamped.
Colour Colour::mix(const Colour& other, double t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

// Only the upper end is clamped, and alpha is kept: a red of 0.8 scaled by 1.5 gives 1.0.
Colour Colour::scaled(double factor) const {
    return {std::min(1.0, r * factor), std::min(1.0, g * factor), std::min(1.0, b * factor), a};
}

void setSource(cairo_t* cr, const Colour& colour) { cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a); }

void addStop(cairo_pattern_t* pattern, double offset, const Colour& colour) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, colour.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The radius is held to half the shorter side. A 10 by 6 rectangle asked for radius 4 gets 3,
    // which gives round pill ends.
    const double r = std::min({radius, w / 2.0, h / 2.0});
    // Starting a new sub-path stops the first arc from drawing a line from whatever point is
    // current.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y0, 0.0, y1);
    addStop(gradient, 0.0, top);
    addStop(gradient, 1.0, bottom);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double blur, double alpha) {
    // Stacked translucent outlines growing outwards approximate a blur and draw the same at every scale.
    constexpr int kSteps = 8;
    // The largest outline is drawn first. Each layer adds alpha/8, so the area under all eight
    // layers gets the darkest shade and the outermost ring gets only one layer.
    for (int i = kSteps; i >= 1; --i) {
        const double grow = blur * i / kSteps;
        roundedRect(cr, x - grow, y - grow, w + 2 * grow, h + 2 * grow, radius + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / kSteps);
        cairo_fill(cr);
    }
}

void softDisc(cairo_t* cr, double cx, double cy, double radius, double blur, double alpha) {
    // The inner radius is clamped at 0 when the blur is larger than the radius.
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx, cy, std::max(0.0, radius - blur), cx, cy, radius + blur);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0, 0.0);
    cairo_set_source(cr, shade);
    cairo_arc(cr, cx, cy, radius + blur, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Colour& colour) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width);
    setSource(cr, colour);
    cairo_stroke(cr);
}

}  // namespace artgen
