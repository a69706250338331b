/*
 * Draws the lit lamp picture in four layers: a red glow over the whole square, a shaded jewel,
 * eight faint facet wedges round the jewel's rim and a squashed white highlight. The jewel's
 * radius comes from lampJewelRadius, the same function the panel uses for the socket and unlit
 * jewel printed under this picture.
 */
#include <cmath>

#include "palette.h"
#include "pictures.h"

namespace artgen {

// A lamp 40 units across gets a jewel radius of 10.8.
double lampJewelRadius(double size) { return size * 0.27; }

void drawLamp(cairo_t* cr, double size) {
    const double c = size / 2.0, r = lampJewelRadius(size);
    // The glow starts at 0.6 of the jewel radius, inside the jewel, and fades to nothing at c,
    // half the picture's width, so it never reaches past the square.
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, r * 0.6, c, c, c);
    addStop(glow, 0.0, palette::kLampRed.withAlpha(0.6));
    addStop(glow, 1.0, palette::kLampRed.withAlpha(0.0));
    cairo_set_source(cr, glow);
    cairo_arc(cr, c, c, c, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    cairo_pattern_t* jewel = cairo_pattern_create_radial(c - r * 0.25, c - r * 0.3, 0.0, c, c, r);
    addStop(jewel, 0.0, rgb(255, 220, 200));
    addStop(jewel, 0.35, rgb(255, 70, 44));
    addStop(jewel, 1.0, rgb(150, 12, 6));
    cairo_set_source(cr, jewel);
    cairo_arc(cr, c, c, r, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(jewel);
    // Facets: a ring of lighter and darker cuts around the crown.
    constexpr int kFacets = 8;
    // Each wedge spans 45 degrees, from half the radius out to the rim. Odd wedges are pale and
    // even ones black, both at alpha 0.12.
    for (int i = 0; i < kFacets; ++i) {
        const double a0 = 2.0 * M_PI * i / kFacets, a1 = 2.0 * M_PI * (i + 1) / kFacets;
        cairo_move_to(cr, c + r * 0.5 * std::cos(a0), c + r * 0.5 * std::sin(a0));
        cairo_line_to(cr, c + r * std::cos(a0), c + r * std::sin(a0));
        cairo_arc(cr, c, c, r, a0, a1);
        cairo_line_to(cr, c + r * 0.5 * std::cos(a1), c + r * 0.5 * std::sin(a1));
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, i % 2 ? 1.0 : 0.0, i % 2 ? 0.9 : 0.0, i % 2 ? 0.85 : 0.0, 0.12);
        cairo_fill(cr);
    }
    // The path outlives cairo_restore, so the ellipse keeps its 0.6 vertical squash while the fill
    // after it runs under the untransformed matrix.
    cairo_save(cr);
    cairo_translate(cr, c - r * 0.35, c - r * 0.42);
    cairo_scale(cr, 1.0, 0.6);
    cairo_arc(cr, 0, 0, r * 0.34, 0.0, 2.0 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
}

}  // namespace artgen
