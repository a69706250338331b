/*
 * Draws the push-button pictures: a pale kick button with an amber indicator window, a dark step
 * button with an arrow, and a latching button with a lamp and a caption. Each one starts with
 * drawRecess, which paints the dark well and returns the face rectangle. drawFace then fills and
 * bevels that face, and the button's own marks go on top. Pressing moves the face down, shrinks
 * it, drops its shadow and darkens its gradient. drawLampButton always draws its face unpressed
 * and shows its state only through the lamp and the caption colour.
 */
#include <cmath>

#include "palette.h"
#include "pictures.h"

namespace artgen {
namespace {

// The recess a button sits in, and the button's rectangle inside it (lower and smaller when held).
struct ButtonFace {
    double x, y, w, h;
};

ButtonFace drawRecess(cairo_t* cr, double width, double height, bool pressed) {
    roundedRect(cr, 0, 0, width, height, 5.0);
    setSource(cr, rgb(5, 5, 6));
    cairo_fill(cr);
    // The rim runs dark at the top to light at the bottom, so the well reads as sunk into the
    // panel; the half-unit inset keeps the 1-unit stroke inside the picture.
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 4.5);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, 1, 1, 1, 0.2);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // Example for a 60 by 30 well. Unpressed, the face is x 3, y 3, w 54, h 23 and ends at y 26.
    // Pressed, it is x 3.5, y 4.5, w 53, h 22.5 and ends at y 27, so it sits lower and smaller.
    const double inset = pressed ? 3.5 : 3.0;
    return {inset, inset + (pressed ? 1.0 : 0.0), width - 2 * inset, height - 2 * inset - (pressed ? 0.5 : 1.0)};
}

void drawFace(cairo_t* cr, const ButtonFace& f, const Colour& top, const Colour& bottom, bool pressed) {
    // Only a raised face casts a shadow; a pressed face sits flat in the well.
    if (!pressed) softShadow(cr, f.x, f.y + 1.0, f.w, f.h, 3.5, 1.2, 0.5);
    roundedRect(cr, f.x, f.y, f.w, f.h, 3.5);
    // A pressed face darkens its gradient, to 88% at the top and 90% at the bottom.
    fillVertical(cr, f.y, f.y + f.h, pressed ? top.scaled(0.88) : top, pressed ? bottom.scaled(0.9) : bottom);
    // A bright upper edge and a darker lower one give the face its bevel.
    roundedRect(cr, f.x + 0.5, f.y + 0.5, f.w - 1, f.h - 1, 3.0);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, f.y, 0, f.y + f.h);
    // The highlight fades from white at 0.4 (0.15 when pressed) to clear at mid-height, then to
    // black at 0.35 along the bottom edge.
    cairo_pattern_add_color_stop_rgba(bevel, 0.0, 1, 1, 1, pressed ? 0.15 : 0.4);
    cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(bevel, 1.0, 0, 0, 0, 0.35);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
}

// A small round lamp: dark glass when off, glowing when on.
void drawLampDot(cairo_t* cr, double cx, double cy, double radius, const Colour& colour, bool on) {
    if (on) {
        // The glow reaches 2.6 times the lens radius and fades to transparent. It is drawn before
        // the lens so the lens covers its centre.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius * 2.6);
        addStop(glow, 0.0, colour.withAlpha(0.55));
        addStop(glow, 1.0, colour.withAlpha(0.0));
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, radius * 2.6, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // A dark ring 0.8 wider than the lens frames it in both states.
    cairo_arc(cr, cx, cy, radius + 0.8, 0.0, 2.0 * M_PI);
    setSource(cr, rgb(0, 0, 0, 0.8));
    cairo_fill(cr);
    // The lens gradient's focus is shifted up and left for a highlight. When lit it starts near
    // white; when dark it uses only darkened shades of the colour.
    cairo_pattern_t* lens = cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.3, 0.0, cx, cy, radius);
    addStop(lens, 0.0, on ? rgb(255, 246, 220) : colour.scaled(0.45));
    addStop(lens, 0.45, on ? colour : colour.scaled(0.25));
    addStop(lens, 1.0, on ? colour.scaled(0.7) : colour.scaled(0.12));
    cairo_set_source(cr, lens);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
}

}  // namespace

void drawKick(cairo_t* cr, double width, double height, bool on, bool pressed) {
    const ButtonFace f = drawRecess(cr, width, height, pressed);
    drawFace(cr, f, palette::kIvory.scaled(1.05), palette::kIvory.scaled(0.82), pressed);
    // The indicator window across the top of the face.
    const double barW = f.w * 0.46, barH = 4.0;
    // The window is 46% of the face width, 4 units tall, centred across the face and 5 units below
    // its top. For a face 54 wide at x 3, that gives a bar 24.84 wide starting at x 17.58.
    const double barX = f.x + (f.w - barW) / 2.0, barY = f.y + 5.0;
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(barX + barW / 2, barY + barH / 2, 0.0, barX + barW / 2,
                                                            barY + barH / 2, barW * 0.7);
        addStop(glow, 0.0, palette::kLampAmber.withAlpha(0.6));
        addStop(glow, 1.0, palette::kLampAmber.withAlpha(0.0));
        cairo_set_source(cr, glow);
        // The glow fills the whole face rectangle, but the radial gradient fades out at 0.7 times
        // the bar width from the bar's centre.
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    roundedRect(cr, barX - 1, barY - 1, barW + 2, barH + 2, 2.0);
    setSource(cr, rgb(40, 36, 30, 0.85));
    cairo_fill(cr);
    roundedRect(cr, barX, barY, barW, barH, 1.5);
    fillVertical(cr, barY, barY + barH, on ? rgb(255, 236, 170) : rgb(70, 52, 30),
                 on ? palette::kLampAmber : rgb(40, 30, 18));
    // Fine horizontal ribs on the lower face, for the finger.
    for (int i = 0; i < 3; ++i) {
        // Three rib pairs start at 55% of the face height, 4 units apart. Each is a dark line with
        // a light line one unit below, giving an engraved look.
        const double y = f.y + f.h * 0.55 + i * 4.0;
        line(cr, f.x + 10, y, f.x + f.w - 10, y, 1.0, rgb(0, 0, 0, 0.16));
        line(cr, f.x + 10, y + 1.0, f.x + f.w - 10, y + 1.0, 1.0, rgb(255, 255, 255, 0.4));
    }
}

void drawStepButton(cairo_t* cr, double width, double height, bool forward, bool pressed) {
    const ButtonFace f = drawRecess(cr, width, height, pressed);
    drawFace(cr, f, rgb(58, 58, 62), rgb(24, 24, 26), pressed);
    // The arrow's half-height is 22% of the face height. It points right for forward, and
    // direction mirrors the x offsets to point it left.
    const double cx = f.x + f.w / 2.0, cy = f.y + f.h / 2.0, half = f.h * 0.22;
    const double direction = forward ? 1.0 : -1.0;
    cairo_move_to(cr, cx - direction * half * 0.8, cy - half);
    cairo_line_to(cr, cx + direction * half * 0.9, cy);
    cairo_line_to(cr, cx - direction * half * 0.8, cy + half);
    cairo_close_path(cr);
    // The arrow turns amber only while the button is held.
    setSource(cr, pressed ? palette::kLampAmber : palette::kPrint);
    cairo_fill(cr);
}

void drawLampButton(cairo_t* cr, const Typeface& type, double width, double height, const std::string& caption,
                    const Colour& lamp, bool on) {
    // A latching switch: its lamp and its backlit caption show the state, not the button's travel.
    const ButtonFace f = drawRecess(cr, width, height, false);
    drawFace(cr, f, rgb(58, 58, 62), rgb(24, 24, 26), false);
    // The lamp's centre sits 11 units in from the face's left edge, with a 4-unit radius. Its glow
    // can reach past the face edge.
    const double lampX = f.x + 11.0, cy = f.y + f.h / 2.0;
    drawLampDot(cr, lampX, cy, 4.0, lamp, on);
    // When lit, the caption is the lamp colour mixed toward white by 0.6; when unlit, it uses the
    // dim print colour.
    setSource(cr, on ? lamp.mix(rgb(255, 255, 255), 0.6) : palette::kPrintDim);
    const double textLeft = lampX + 9.0;
    const double textRight = f.x + f.w - 5.0;
    // The caption is centred between 9 units right of the lamp centre and 5 units in from the
    // face's right edge, at size 15.
    type.drawCentred(cr, caption, (textLeft + textRight) / 2.0, cy, 15.0);
}

}  // namespace artgen
