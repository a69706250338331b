/*
 * Draws one knob picture at a given rotation: a drop shadow, a dark skirt, a cap with a knurled
 * rim, a top face lit from above, and a white pointer. Angles are in degrees clockwise from
 * straight up. The knurls and the pointer turn with the angle, while the lighting gradients stay
 * fixed. knobGeometry derives every radius from the picture size, and drawing assumes a square
 * picture centred at size / 2.
 */
#include <cmath>

#include "palette.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr double kDegrees = M_PI / 180.0;
constexpr int kKnurls = 28;

// A point at `radius` from the centre in the direction `angle` (degrees clockwise from up).
void polar(double c, double radius, double angle, double& x, double& y) {
    x = c + radius * std::sin(angle * kDegrees);
    // Screen y grows downward, so the cosine is subtracted. For example, c 20, radius 10 and angle
    // 90 give x 30, y 20, a point to the right of the centre.
    y = c - radius * std::cos(angle * kDegrees);
}

void drawSkirt(cairo_t* cr, double c, const KnobGeometry& g) {
    cairo_arc(cr, c, c, g.skirt, 0.0, 2.0 * M_PI);
    fillVertical(cr, c - g.skirt, c + g.skirt, rgb(70, 70, 74), rgb(12, 12, 13));
    // The skirt's flat top between the cap and the rim.
    cairo_arc(cr, c, c, g.skirt - 1.2, 0.0, 2.0 * M_PI);
    fillVertical(cr, c - g.skirt, c + g.skirt, rgb(40, 40, 43), rgb(18, 18, 20));
}

void drawCap(cairo_t* cr, double c, const KnobGeometry& g, double angle) {
    // The cap's shadow is offset down by 12% of the cap radius.
    softDisc(cr, c, c + g.cap * 0.12, g.cap, g.cap * 0.18, 0.6);
    cairo_arc(cr, c, c, g.cap, 0.0, 2.0 * M_PI);
    fillVertical(cr, c - g.cap, c + g.cap, rgb(62, 62, 66), rgb(8, 8, 9));
    // Knurled rim: ridges that turn with the knob.
    cairo_set_line_width(cr, g.cap * 0.055);
    for (int i = 0; i < kKnurls; ++i) {
        double x0, y0, x1, y1;
        // The 28 ridges are 360/28, about 12.9 degrees, apart and offset by the knob angle so they
        // turn with it. All of them go into one path that is stroked once.
        const double a = angle + 360.0 * i / kKnurls;
        polar(c, g.cap * 0.84, a, x0, y0);
        polar(c, g.cap * 0.98, a, x1, y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
    // The top face, lit from above.
    const double face = g.cap * 0.8;
    cairo_arc(cr, c, c, face, 0.0, 2.0 * M_PI);
    fillVertical(cr, c - face, c + face, rgb(44, 44, 47), rgb(20, 20, 22));
    cairo_pattern_t* sheen = cairo_pattern_create_radial(c - face * 0.3, c - face * 0.45, 0.0, c, c, face);
    cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.14);
    cairo_pattern_add_color_stop_rgba(sheen, 0.7, 1, 1, 1, 0.02);
    cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    cairo_arc(cr, c, c, face, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

void drawPointer(cairo_t* cr, double c, const KnobGeometry& g, double angle, double width) {
    double x0, y0, x1, y1;
    polar(c, g.cap * 0.28, angle, x0, y0);
    // The pointer runs from 28% of the cap radius out to 0.6 widths inside the skirt. A round cap
    // extends half a width past the end, so the tip stays just within the skirt.
    polar(c, g.skirt - width * 0.6, angle, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    line(cr, x0, y0, x1, y1, width, rgb(246, 246, 240));
    // The line cap is set back to butt so later strokes keep Cairo's default ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

KnobGeometry knobGeometry(double size) {
    const double skirt = size * 0.34;
    // For a size of 60, the skirt is 20.4 and the cap 15.096; the other three values are 23.4,
    // 27.9 and 29.7.
    return {skirt, skirt * 0.74, skirt + size * 0.05, size * 0.465, size * 0.495};
}

void drawKnob(cairo_t* cr, double size, double angle) {
    const double c = size / 2.0;
    const KnobGeometry g = knobGeometry(size);
    // The knob's shadow falls slightly right of and below the skirt.
    softDisc(cr, c + size * 0.01, c + size * 0.03, g.skirt, size * 0.05, 0.7);
    drawSkirt(cr, c, g);
    drawCap(cr, c, g, angle);
    drawPointer(cr, c, g, angle, size * 0.042);
}

}  // namespace artgen
