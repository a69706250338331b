/*
 * Paints the background picture in design units, in layers, so later steps cover earlier ones.
 * First comes the face, with its name board, light, chrome strip and lip. Then come the two wooden
 * cheeks, whose cast shadows fall on the face already drawn. Next, for each planned area title, it
 * draws the area frame, either a nameplate with dark ink or a plain title, and the rocker rail.
 * After that come the beds printed under controls, the logo, the labels and the bracketed
 * captions. Knob scales and lamp sockets take their sizes from knobGeometry and lampJewelRadius,
 * the same functions the control pictures use.
 */
#include "panelart.h"

#include <algorithm>
#include <cmath>

#include "palette.h"
#include "pictures.h"
#include "printplan.h"
#include "texture.h"

namespace artgen {
namespace {

using layout::Control;
using layout::ControlClass;
using layout::Rect;

constexpr int kCheek = 28;          // width of each wooden cheek
constexpr int kHeaderBottom = 104;  // the name board runs across the top down to here
constexpr int kLipTop = 952;        // the face turns down towards the keys from here
// This is the total sweep in degrees, so the scale runs from -135 to +135 degrees from straight
// up.
constexpr double kKnobSweep = 270.0;
// With eleven ticks across 270 degrees, they fall every 27 degrees.
constexpr int kScaleTicks = 11;
constexpr int kFaderMarks = 11;

// The face lies between the two cheeks and runs the full height.
constexpr Rect kFaceRect{kCheek, 0, layout::kWidth - kCheek, layout::kHeight};

// The centres are doubles, so an odd width gives a centre on a half unit.
double centreX(const Rect& r) { return (r.left + r.right) / 2.0; }
double centreY(const Rect& r) { return (r.top + r.bottom) / 2.0; }

void drawFace(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    // The whole face gets the gradient first, then the name board's darker gradient repaints its
    // top kHeaderBottom units.
    cairo_rectangle(cr, kFaceRect.left, 0, kFaceRect.width(), layout::kHeight);
    fillVertical(cr, 0, layout::kHeight, palette::kFaceTop, palette::kFace);
    cairo_rectangle(cr, kFaceRect.left, 0, kFaceRect.width(), kHeaderBottom);
    fillVertical(cr, 0, kHeaderBottom, palette::kHeader.scaled(1.15), palette::kHeader);
    brushMetal(canvas, kFaceRect, 0.035, 0x5eed);
    // Light from above the player: the face is brightest towards the top middle and falls off to
    // the sides and the keys.
    cairo_pattern_t* light = cairo_pattern_create_radial(layout::kWidth / 2.0, 120, 60, layout::kWidth / 2.0, 120, 900);
    cairo_pattern_add_color_stop_rgba(light, 0.0, 1, 1, 1, 0.045);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(light, 1.0, 0, 0, 0, 0.18);
    cairo_rectangle(cr, kFaceRect.left, kHeaderBottom, kFaceRect.width(), layout::kHeight - kHeaderBottom);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    // The chrome strip under the name board and its shadow on the face.
    line(cr, kFaceRect.left, kHeaderBottom + 0.5, kFaceRect.right, kHeaderBottom + 0.5, 1.0, rgb(0, 0, 0, 0.8));
    // A 3-unit chrome band is followed by a 6-unit shadow fading down onto the face.
    cairo_rectangle(cr, kFaceRect.left, kHeaderBottom + 1, kFaceRect.width(), 3);
    fillVertical(cr, kHeaderBottom + 1, kHeaderBottom + 4, rgb(220, 220, 216), rgb(110, 110, 108));
    cairo_rectangle(cr, kFaceRect.left, kHeaderBottom + 4, kFaceRect.width(), 6);
    fillVertical(cr, kHeaderBottom + 4, kHeaderBottom + 10, rgb(0, 0, 0, 0.45), rgb(0, 0, 0, 0.0));
    // The lip where the face bends down towards the keys.
    cairo_rectangle(cr, kFaceRect.left, kLipTop, kFaceRect.width(), layout::kHeight - kLipTop);
    // The lip band from kLipTop to the bottom runs from a faint white to a strong black, so the
    // face seems to turn away.
    fillVertical(cr, kLipTop, layout::kHeight, rgb(255, 255, 255, 0.06), rgb(0, 0, 0, 0.55));
    line(cr, kFaceRect.left, kLipTop + 0.5, kFaceRect.right, kLipTop + 0.5, 1.0, rgb(255, 255, 255, 0.12));
}

void drawCheek(Canvas& canvas, int left, bool outerOnLeft) {
    cairo_t* cr = canvas.cr();
    const Rect cheek{left, 0, left + kCheek, layout::kHeight};
    // The two cheeks pass different constants to woodGrain, chosen by whether this is the left
    // cheek.
    woodGrain(canvas, cheek, palette::kWoodDark, palette::kWoodLight, left == 0 ? 0xc0ffee : 0xbeef);
    // Rounded wood: darker towards the outer edge, a soft highlight along the inner one.
    const double outer = outerOnLeft ? cheek.left : cheek.right, inner = outerOnLeft ? cheek.right : cheek.left;
    cairo_pattern_t* shade = cairo_pattern_create_linear(outer, 0, inner, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 0.45, 0, 0, 0, 0.05);
    cairo_pattern_add_color_stop_rgba(shade, 0.8, 1, 0.9, 0.8, 0.10);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0, 0.35);
    cairo_rectangle(cr, cheek.left, 0, kCheek, layout::kHeight);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The cheek stands proud of the face and shades it.
    const double edge = inner, away = outerOnLeft ? edge + 8 : edge - 8;
    cairo_pattern_t* cast = cairo_pattern_create_linear(edge, 0, away, 0);
    cairo_pattern_add_color_stop_rgba(cast, 0.0, 0, 0, 0, 0.5);
    cairo_pattern_add_color_stop_rgba(cast, 1.0, 0, 0, 0, 0.0);
    cairo_rectangle(cr, std::min(edge, away), 0, 8, layout::kHeight);
    cairo_set_source(cr, cast);
    cairo_fill(cr);
    cairo_pattern_destroy(cast);
}

// The frame line round an area, cut where its title stands on it.
void drawAreaFrame(cairo_t* cr, const layout::AreaInfo& area, const PrintedText& title) {
    // The half-unit insets keep the 1-unit strokes crisp.
    const double l = area.bounds.left + 0.5, t = area.bounds.top + 0.5, r = area.bounds.right - 0.5,
                 b = area.bounds.bottom - 0.5, radius = 6.0;
    // Areas without a nameplate get a gap 7 units past each side of the title box. Areas with a
    // nameplate get gapLeft equal to gapRight, so the frame closes with no gap.
    const bool cut = !hasNameplate(area.area);
    const double gapLeft = cut ? title.box.left - 7.0 : l + radius, gapRight = cut ? title.box.right + 7.0 : l + radius;
    // The frame is stroked twice, first dark one unit higher and then in the engraving colour on
    // top, which looks cut into the face.
    for (const double offset : {-1.0, 0.0}) {
        cairo_new_path(cr);
        // The path starts at the right end of the gap and runs clockwise round all four corners
        // back to the gap's left end, so the gap stays open.
        cairo_move_to(cr, gapRight, t + offset);
        cairo_arc(cr, r - radius, t + radius + offset, radius, -M_PI / 2, 0);
        cairo_arc(cr, r - radius, b - radius + offset, radius, 0, M_PI / 2);
        cairo_arc(cr, l + radius, b - radius + offset, radius, M_PI / 2, M_PI);
        cairo_arc(cr, l + radius, t + radius + offset, radius, M_PI, 1.5 * M_PI);
        cairo_line_to(cr, gapLeft, t + offset);
        cairo_set_line_width(cr, 1.0);
        setSource(cr, offset < 0 ? rgb(0, 0, 0, 0.45) : palette::kEngraving);
        cairo_stroke(cr);
    }
}

// A section's nameplate: a strip of its colour, set into the face, with the title in dark ink.
void drawNameplate(cairo_t* cr, const Box& plate, const Colour& colour) {
    const double x = plate.left, y = plate.top, w = plate.right - plate.left, h = plate.bottom - plate.top;
    // The shadow is offset one unit down, matching light from above.
    softShadow(cr, x, y + 1.0, w, h, 3.0, 1.5, 0.5);
    roundedRect(cr, x, y, w, h, 3.0);
    fillVertical(cr, y, y + h, colour.scaled(1.12), colour.scaled(0.78));
    // The bevel is stroked half a unit inside the plate, pale at the top and dark at the bottom,
    // so the plate looks raised.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, 2.5);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(bevel, 0.0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(bevel, 1.0, 0, 0, 0, 0.4);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
}

// The rockers of an area stand in one recessed rail.
void drawRockerRail(cairo_t* cr, layout::Area area) {
    Rect rail{};
    // The rail becomes the union of all IWXSwitchControl bounds in the area. A width of 0 marks it
    // as still empty, so the first match replaces it instead of being joined with the zero rect.
    for (const Control& c : layout::kControls)
        if (c.kind == ControlClass::IWXSwitchControl && c.area == area)
            rail = rail.width() == 0 ? c.bounds : rail.united(c.bounds);
    // An area with no rockers gets no rail.
    if (rail.width() == 0) return;
    // The rail reaches 6 units past the rockers on every side.
    const double x = rail.left - 6, y = rail.top - 6, w = rail.width() + 12, h = rail.height() + 12;
    roundedRect(cr, x, y, w, h, 7);
    // The lip gradient runs dark at the top and lit at the bottom, the reverse of a raised part,
    // so the rail reads as recessed.
    fillVertical(cr, y, y + h, rgb(8, 8, 9, 0.85), rgb(24, 24, 26, 0.85));
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 6.5);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(lip, 0.0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(lip, 1.0, 1, 1, 1, 0.18);
    cairo_set_source(cr, lip);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
}

void drawKnobScale(cairo_t* cr, const Rect& bounds) {
    const KnobGeometry g = knobGeometry(bounds.width());
    const double cx = centreX(bounds), cy = centreY(bounds);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kScaleTicks; ++i) {
        // The major ticks are i = 0, 5 and 10: both ends and the middle.
        const bool major = i == 0 || i == kScaleTicks / 2 || i == kScaleTicks - 1;
        // i = 0 gives -135 degrees, i = 5 gives 0 and i = 10 gives +135, converted to radians. x
        // uses sin and y uses minus cos, so 0 points straight up and positive angles turn
        // clockwise, since y grows downward.
        const double a = (-kKnobSweep / 2.0 + kKnobSweep * i / (kScaleTicks - 1)) * M_PI / 180.0;
        const double outer = major ? g.tickMajor : g.tickOuter;
        line(cr, cx + g.tickInner * std::sin(a), cy - g.tickInner * std::cos(a), cx + outer * std::sin(a),
             cy - outer * std::cos(a), major ? 1.6 : 1.2, major ? palette::kPrint : palette::kPrintDim);
    }
    // The line cap is part of the context state, so it is set back to butt before later strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void drawFaderTrack(cairo_t* cr, const Rect& bounds) {
    // The track ends are pulled in by half the handle's height, so the end marks line up with the
    // handle's centre at its extremes.
    const double handle = layout::bitmapInfo(layout::Bitmap::HandleV).height;
    const double cx = centreX(bounds), top = bounds.top + handle / 2.0, bottom = bounds.bottom - handle / 2.0;
    // Marks on both sides at the handle's index line for each tenth of the travel.
    for (int i = 0; i < kFaderMarks; ++i) {
        const bool major = i % 5 == 0;
        // Rounding and then adding 0.5 puts each 1-unit mark on one pixel row. For example, top
        // 20, bottom 120 and i = 3 give 50.5.
        const double y = std::round(top + (bottom - top) * i / (kFaderMarks - 1)) + 0.5;
        // The marks run from 8 to 18 units from the centre, or 24 for majors, which leaves the
        // 6-unit slot clear.
        const double inner = 8.0, outer = major ? 24.0 : 18.0;
        line(cr, cx - outer, y, cx - inner, y, 1.0, major ? palette::kPrint : palette::kPrintDim);
        line(cr, cx + inner, y, cx + outer, y, 1.0, major ? palette::kPrint : palette::kPrintDim);
    }
    // The slot: a dark cut in the face with a lit lower lip.
    roundedRect(cr, cx - 3, top - 6, 6, bottom - top + 12, 3);
    setSource(cr, rgb(2, 2, 2));
    cairo_fill(cr);
    roundedRect(cr, cx - 3.5, top - 6.5, 7, bottom - top + 13, 3.5);
    cairo_set_line_width(cr, 1.0);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(lip, 0.0, 0, 0, 0, 0.5);
    cairo_pattern_add_color_stop_rgba(lip, 1.0, 1, 1, 1, 0.25);
    cairo_set_source(cr, lip);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
}

void drawLampSocket(cairo_t* cr, const Rect& bounds) {
    // The radius is the same as the lamp picture's jewel for a picture as wide as these bounds.
    const double cx = centreX(bounds), cy = centreY(bounds), r = lampJewelRadius(bounds.width());
    softDisc(cr, cx, cy + 1.0, r + 3.5, 1.5, 0.6);
    cairo_arc(cr, cx, cy, r + 3.0, 0, 2 * M_PI);
    // The bezel at r + 3 runs light to dark from top to bottom, and the ring at r + 1 is graded
    // the other way, so the socket looks sunk.
    fillVertical(cr, cy - r - 3, cy + r + 3, rgb(236, 236, 230), rgb(90, 90, 88));
    cairo_arc(cr, cx, cy, r + 1.0, 0, 2 * M_PI);
    fillVertical(cr, cy - r - 1, cy + r + 1, rgb(60, 60, 58), rgb(200, 200, 196));
    // The unlit jewel uses the lit picture's gradient geometry in dark reds, so the lit picture
    // lines up over it.
    cairo_pattern_t* jewel = cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.3, 0.0, cx, cy, r);
    addStop(jewel, 0.0, rgb(130, 30, 24));
    addStop(jewel, 0.5, rgb(78, 10, 6));
    addStop(jewel, 1.0, rgb(30, 3, 2));
    cairo_set_source(cr, jewel);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(jewel);
    cairo_arc(cr, cx - r * 0.35, cy - r * 0.4, r * 0.22, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

// Dark glass set into the name board: an inner shadow along its top and a faint reflection.
void drawGlass(cairo_t* cr, const Rect& r) {
    // The glass reaches 2 units past the rect, and its rim reaches one unit further.
    const double x = r.left - 2, y = r.top - 2, w = r.width() + 4, h = r.height() + 4;
    roundedRect(cr, x - 1, y - 1, w + 2, h + 2, 4);
    fillVertical(cr, y - 1, y + h + 1, rgb(0, 0, 0, 0.9), rgb(120, 120, 118, 0.6));
    roundedRect(cr, x, y, w, h, 3);
    setSource(cr, palette::kGlass);
    cairo_fill(cr);
    // The path is added again because the previous fill used it up.
    roundedRect(cr, x, y, w, h, 3);
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(inner, 0.0, 0, 0, 0, 0.8);
    cairo_pattern_add_color_stop_rgba(inner, 0.25, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(inner, 1.0, 0.35, 0.5, 0.55, 0.10);
    cairo_set_source(cr, inner);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);
    // A faint wedge over the top-left half of the glass gives the reflection.
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w * 0.55, y);
    cairo_line_to(cr, x + w * 0.35, y + h * 0.5);
    cairo_line_to(cr, x, y + h * 0.5);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.035);
    cairo_fill(cr);
}

// The options button is printed: its control draws nothing over it.
void drawOptionsButton(cairo_t* cr, const Rect& r) {
    softShadow(cr, r.left, r.top + 1, r.width(), r.height(), 4, 1.5, 0.6);
    roundedRect(cr, r.left, r.top, r.width(), r.height(), 4);
    fillVertical(cr, r.top, r.bottom, rgb(62, 62, 66), rgb(26, 26, 28));
    roundedRect(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1, 3.5);
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    cairo_pattern_add_color_stop_rgba(bevel, 0.0, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(bevel, 1.0, 0, 0, 0, 0.5);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
}

void drawLogo(cairo_t* cr, const Typeface& type) {
    const double baseline = 72.0;
    // Filled and outlined, the name is cut heavier than the labels.
    setSource(cr, palette::kTitle);
    // addPath adds outlines instead of drawing them, so the same path can be filled and then
    // stroked with cairo_fill_preserve.
    type.addPath(cr, "RZ", 60.0, baseline, 46.0, 2.0);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The name column starts 18 units past the logo's width. The divider stands at 9.5 units back:
    // halfway, plus half a unit for a crisp line.
    const double nameLeft = 60.0 + type.width(cr, "RZ", 46.0, 2.0) + 18.0;
    line(cr, nameLeft - 9.5, 34, nameLeft - 9.5, 76, 1.0, palette::kEngraving);
    setSource(cr, palette::kPrint);
    type.draw(cr, "WEXBROOK", nameLeft, 50.0, 15.0, 3.0);
    setSource(cr, palette::kPrintDim);
    type.draw(cr, "POLYPHONIC ENSEMBLE", nameLeft, 72.0, 14.0, 1.6);
}

void drawControlBeds(cairo_t* cr) {
    // Each control kind gets its own bed, and kinds not listed get none. A preset menu puts the
    // glass behind both fixed program rects, not behind its own bounds.
    for (const Control& c : layout::kControls) {
        switch (c.kind) {
            case ControlClass::IWXKnobControl:
                drawKnobScale(cr, c.bounds);
                break;
            case ControlClass::IWXFaderVControl:
                drawFaderTrack(cr, c.bounds);
                break;
            // Every IBitmapControl is given a lamp socket.
            case ControlClass::IBitmapControl:
                drawLampSocket(cr, c.bounds);
                break;
            case ControlClass::IWXPresetMenu:
                drawGlass(cr, layout::kProgramNumber);
                drawGlass(cr, layout::kProgramName);
                break;
            case ControlClass::IWXOptionMenu:
                drawOptionsButton(cr, c.bounds);
                break;
            default:
                break;
        }
    }
}

// A caption over a group: a line with ends turned down over the group's outer controls, cut for
// the caption in its middle.
void drawBracket(cairo_t* cr, const CaptionBracket& b) {
    // There are two sub-paths, one per side, each ending 8 units from the caption box, and both
    // are stroked at once. Their outer ends drop 8 units down toward the group.
    const double drop = 8.0;
    cairo_move_to(cr, b.left, b.y + drop);
    cairo_line_to(cr, b.left, b.y);
    cairo_line_to(cr, b.caption.box.left - 8, b.y);
    cairo_move_to(cr, b.caption.box.right + 8, b.y);
    cairo_line_to(cr, b.right, b.y);
    cairo_line_to(cr, b.right, b.y + drop);
    cairo_set_line_width(cr, 1.0);
    setSource(cr, palette::kEngraving);
    cairo_stroke(cr);
}

}  // namespace

void drawPanel(Canvas& canvas, const Typeface& type) {
    cairo_t* cr = canvas.cr();
    drawFace(canvas);
    drawCheek(canvas, 0, true);
    drawCheek(canvas, layout::kWidth - kCheek, false);

    // Each planned title carries its area, so frames, plates and rails are drawn only for areas
    // that have a title.
    const std::vector<PrintedText> titles = planTitles(cr, type);
    for (const PrintedText& title : titles) {
        const layout::AreaInfo& area = layout::areaInfo(title.area);
        drawAreaFrame(cr, area, title);
        // On a nameplate the title is printed in dark ink. Elsewhere it is printed in the title
        // colour straight on the face, inside the gap its frame left.
        if (hasNameplate(area.area)) {
            drawNameplate(cr, nameplateOf(area.area),
                          area.area == layout::Area::Percussive ? palette::kPercussive : palette::kEnsemble);
            setSource(cr, rgb(20, 14, 8, 0.9));
        } else {
            setSource(cr, palette::kTitle);
        }
        print(cr, type, title);
        drawRockerRail(cr, area.area);
    }
    // The beds come after all frames and rails, so a bed that overlaps one is drawn over it.
    drawControlBeds(cr);
    drawLogo(cr, type);

    // One source serves all labels. Inside the bracket loop it is set again because drawBracket
    // leaves the engraving colour set.
    setSource(cr, palette::kPrint);
    for (const PrintedText& label : planLabels(cr, type)) print(cr, type, label);
    for (const CaptionBracket& bracket : planBrackets(cr, type)) {
        drawBracket(cr, bracket);
        setSource(cr, palette::kPrint);
        print(cr, type, bracket.caption);
    }
}

}  // namespace artgen
