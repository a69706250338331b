/*
 * Draws the fader handle: a light metal cap 80% of the picture width, centred, over a soft shadow,
 * with an inset raised panel, four grip ridges and a dark index line across the middle.
 */
#include "palette.h"
#include "pictures.h"

namespace artgen {

void drawFaderHandle(cairo_t* cr, double width, double height) {
    // For a 20 by 30 picture, the cap is 16 by 26 at x 2, y 1, which leaves 3 units below it for
    // the shadow, offset 1.5 down.
    const double capW = width * 0.8, capH = height - 4.0;
    const double x = (width - capW) / 2.0, y = 1.0;
    softShadow(cr, x, y + 1.5, capW, capH, 3.0, 2.0, 0.7);
    // Brushed aluminium, with a chamfered front edge top and bottom.
    roundedRect(cr, x, y, capW, capH, 3.0);
    fillVertical(cr, y, y + capH, rgb(236, 236, 232), rgb(118, 118, 116));
    roundedRect(cr, x + 1.5, y + 3.0, capW - 3.0, capH - 6.0, 2.0);
    fillVertical(cr, y + 3.0, y + capH - 3.0, rgb(214, 214, 210), rgb(168, 168, 164));
    // Grip ridges above and below the index line.
    for (int i = -2; i <= 2; ++i) {
        // The centre slot is skipped so the thicker index line stands alone there; the ridges sit
        // 4 and 8 units above and below it.
        if (i == 0) continue;
        const double ly = y + capH / 2.0 + i * 4.0;
        line(cr, x + 4, ly, x + capW - 4, ly, 1.0, rgb(90, 90, 88, 0.8));
        line(cr, x + 4, ly + 1.0, x + capW - 4, ly + 1.0, 1.0, rgb(250, 250, 246, 0.7));
    }
    line(cr, x + 2, y + capH / 2.0, x + capW - 2, y + capH / 2.0, 2.0, rgb(16, 16, 16));
    roundedRect(cr, x + 0.5, y + 0.5, capW - 1.0, capH - 1.0, 2.5);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_stroke(cr);
}

}  // namespace artgen
