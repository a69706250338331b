// rz-icon: draws rz's application icon in the panel's style: the charcoal face between wooden
// cheeks, a knob, a row of rocker tabs in the two sections' colours and a red lamp.
//
//   rz-icon OUT.png SIZE

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "palette.h"

namespace {

using namespace artgen;

// Design units: the icon is drawn on a 256-unit square and scaled to the asked size.
constexpr double kUnits = 256.0;
// Corner radius of the wooden frame; the face uses a third of it.
constexpr double kCorner = 40.0;
// Width of each wooden cheek between the frame's edge and the charcoal face.
constexpr double kCheek = 26.0;

void drawFrame(cairo_t* cr) {
    // The wood fills the whole square inset by 8, then the face is painted over it, 52 units
    // narrower (188 wide) and inset 12 more at top and bottom, so wood shows mostly at the sides.
    roundedRect(cr, 8, 8, kUnits - 16, kUnits - 16, kCorner);
    fillVertical(cr, 8, kUnits - 8, palette::kWoodLight, palette::kWoodDark);
    roundedRect(cr, 8 + kCheek, 20, kUnits - 16 - 2 * kCheek, kUnits - 40, kCorner / 3);
    fillVertical(cr, 20, kUnits - 20, palette::kFaceTop, palette::kFace);
    // An engraved rule across the face at height 72, 10 units inside each cheek, below the knob
    // and lamp centred at 46.
    line(cr, 8 + kCheek + 10, 72, kUnits - 8 - kCheek - 10, 72, 2.0, palette::kEngraving);
}

void drawKnob(cairo_t* cr, double cx, double cy, double radius) {
    // The shadow is drawn first and 3 units lower, so the knob covers all but its lower edge.
    softDisc(cr, cx, cy + 3, radius, 6, 0.6);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    // The gradient's light centre sits up and left of the middle, so the knob looks lit from the
    // upper left.
    cairo_pattern_t* skirt = cairo_pattern_create_radial(cx - radius / 3, cy - radius / 3, 1, cx, cy, radius);
    addStop(skirt, 0.0, rgb(70, 70, 74));
    addStop(skirt, 1.0, rgb(10, 10, 12));
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // The pointer at two o'clock, where a well-set tone knob sits.
    const double angle = -M_PI / 6;
    // Cairo's y axis points down, so the negative angle turns upward, 30 degrees above the
    // rightward horizontal; the pointer runs from 0.25 to 0.9 of the radius.
    line(cr, cx + std::cos(angle) * radius * 0.25, cy + std::sin(angle) * radius * 0.25,
         cx + std::cos(angle) * radius * 0.9, cy + std::sin(angle) * radius * 0.9, 5.0, palette::kIvory);
}

void drawRocker(cairo_t* cr, double x, double y, const Colour& colour, const Colour& light, bool lit) {
    softShadow(cr, x, y, 30, 64, 5, 4, 0.5);
    roundedRect(cr, x, y, 30, 64, 5);
    // A lit tab fades from the light tint down to the full colour; an unlit one runs from the
    // colour at 55% to 35%.
    fillVertical(cr, y, y + 64, lit ? light : colour.scaled(0.55), lit ? colour : colour.scaled(0.35));
    // A translucent dark line across the middle of the 64-unit tab splits it into halves.
    line(cr, x + 4, y + 32, x + 26, y + 32, 1.5, rgb(0, 0, 0, 0.45));
}

void drawLamp(cairo_t* cr, double cx, double cy) {
    cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
    cairo_pattern_t* jewel = cairo_pattern_create_radial(cx - 3, cy - 3, 1, cx, cy, 11);
    addStop(jewel, 0.0, rgb(255, 210, 190));
    addStop(jewel, 0.4, palette::kLampRed);
    addStop(jewel, 1.0, palette::kLampRed.scaled(0.4));
    cairo_set_source(cr, jewel);
    cairo_fill(cr);
    cairo_pattern_destroy(jewel);
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count but two gives size 0, and atoi gives 0 for text that is not a number, so
    // the one range check below covers both.
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: rz-icon OUT.png SIZE (16 .. 1024)\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // One scale lets every drawing call use 256-unit design coordinates; at size 64 a unit is a
    // quarter pixel.
    cairo_scale(cr, size / kUnits, size / kUnits);
    drawFrame(cr);
    drawKnob(cr, 86, 46, 20);
    drawLamp(cr, 172, 46);
    // Two tabs per section, the first lit and the second not; the wider gap after the second tab
    // separates the two colour groups.
    drawRocker(cr, 54, 110, palette::kPercussive, palette::kPercussiveLight, true);
    drawRocker(cr, 90, 110, palette::kPercussive, palette::kPercussiveLight, false);
    drawRocker(cr, 136, 110, palette::kEnsemble, palette::kEnsembleLight, true);
    drawRocker(cr, 172, 110, palette::kEnsemble, palette::kEnsembleLight, false);
    // The context is destroyed first, while the surface stays alive until the PNG is written.
    cairo_destroy(cr);
    const cairo_status_t written = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "rz-icon: cannot write %s: %s\n", argv[1], cairo_status_to_string(written));
        return 1;
    }
    return 0;
}
