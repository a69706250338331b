/*
 * Draws a rocker switch's picture in a width-by-height box at the origin: a dark recess with a
 * rim, a halo when lit, the tab inset by kBezel, and the name printed along the tab. drawTab
 * shades the tab's two faces so the rocker looks tipped one way when off and the other way when
 * on. nameLines decides whether the name takes one line or one line per word before drawRocker
 * prints it rotated.
 */
#include <cmath>
#include <string>
#include <vector>

#include "palette.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr double kNameSize = 14.0;
constexpr double kNameTracking = 0.4;
constexpr double kBezel = 4.0;

// The name in one line when it fits the tab's length, else one line per word.
std::vector<std::string> nameLines(cairo_t* cr, const Typeface& type, const std::string& name, double room) {
    // Otherwise the name splits at each space, one word per line.
    if (type.width(cr, name, kNameSize, kNameTracking) <= room) return {name};
    std::vector<std::string> words;
    std::string word;
    for (char c : name) {
        if (c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

void drawTab(cairo_t* cr, double x, double y, double w, double h, const Colour& colour, bool lit) {
    // Off, the tab is 0.36 of the colour, so only a lit tab shows it at full strength.
    const Colour base = lit ? colour : colour.scaled(0.36);
    roundedRect(cr, x, y, w, h, 3.0);
    // The rocker's two faces meet at the pivot: the upper face catches the light when it is off,
    // the lower one when it is on.
    cairo_pattern_t* faces = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    const Colour upper = lit ? base.scaled(0.82) : base.scaled(1.3);
    const Colour lower = lit ? base.scaled(1.12) : base.scaled(0.78);
    // Two stops at 0.5 make a hard edge at the pivot instead of a blend. Unlit, the upper face is
    // 1.3 of the base and the lower one 0.78; lit, the brighter face swaps.
    addStop(faces, 0.0, upper.scaled(1.1));
    addStop(faces, 0.5, upper);
    addStop(faces, 0.5, lower);
    addStop(faces, 1.0, lower.scaled(0.92));
    cairo_set_source(cr, faces);
    cairo_fill(cr);
    cairo_pattern_destroy(faces);
    if (lit) {
        // Light from inside the tab: brightest in the middle.
        cairo_pattern_t* glow = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0.0, x + w / 2, y + h / 2, h * 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.96, 0.85, 0.42);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.96, 0.85, 0.0);
        roundedRect(cr, x, y, w, h, 3.0);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    line(cr, x + 1, y + h / 2, x + w - 1, y + h / 2, 1.0, rgb(0, 0, 0, 0.35));
    // The half-unit inset puts the 1-unit highlight stroke on whole units, so it stays one pixel
    // wide at scale 1.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.35 : 0.12);
    cairo_stroke(cr);
}

}  // namespace

void drawRocker(cairo_t* cr, const Typeface& type, double width, double height, const Colour& colour,
                const std::string& name, bool lit) {
    // The recess in the panel.
    roundedRect(cr, 0, 0, width, height, 5.0);
    setSource(cr, rgb(6, 6, 7));
    cairo_fill(cr);
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 4.5);
    cairo_set_line_width(cr, 1.0);
    // Dark at the top and light at the bottom, so the recess reads as sunk into the panel.
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, 1, 1, 1, 0.22);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);

    const double x = kBezel, y = kBezel, w = width - 2 * kBezel, h = height - 2 * kBezel;
    if (lit) {
        roundedRect(cr, x - 2, y - 2, w + 4, h + 4, 4.0);
        setSource(cr, colour.withAlpha(0.35));
        cairo_fill(cr);
    }
    drawTab(cr, x, y, w, h, colour, lit);

    // The name reads upwards along the tab.
    const std::vector<std::string> lines = nameLines(cr, type, name, h - 12.0);
    const double pitch = kNameSize * 1.1;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2.0, y + h / 2.0);
    // After this quarter turn the text's x axis points up the tab and its y axis points right, so
    // lines stack left to right across the tab.
    cairo_rotate(cr, -M_PI / 2.0);
    setSource(cr, lit ? rgb(28, 18, 8, 0.92) : rgb(238, 232, 218, 0.9));
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines sit pitch apart around the tab's middle: two lines at 15.4 apart get offsets of
        // -7.7 and 7.7.
        const double offset = (static_cast<double>(i) - (lines.size() - 1) / 2.0) * pitch;
        type.drawCentred(cr, lines[i], 0.0, offset, kNameSize, kNameTracking);
    }
    cairo_restore(cr);
}

}  // namespace artgen
