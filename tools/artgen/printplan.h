#pragma once
// Every text printed on the panel, placed from the layout: the controls' labels, the area titles
// and the captions over groups of controls. The panel draws from this plan, and the generator
// checks it before drawing, so a label that would run into a control, another label or out of
// its area stops the build instead of shipping.

#include <cairo.h>

#include <string>
#include <vector>

#include "paint.h"
#include "rz.layout.h"
#include "typeface.h"

namespace artgen {

struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& b) const { return b.left < right && left < b.right && b.top < bottom && top < b.bottom; }
};

Box boxOf(const layout::Rect& r);

struct PrintedText {
    enum class Kind { Label, Title, Caption };
    Kind kind;
    std::string text;
    double cx, cy;  // centre: horizontally on the width, vertically on the capital height
    double size;
    double smallSize;  // small capitals at this size for titles and captions; equal to `size` for labels
    double tracking;
    layout::Area area;
    int control;  // index in layout::kControls of the labelled control, -1 for titles and captions
    Box box;      // what the ink may cover, descenders included
};

constexpr double kLabelSize = 14.0;
constexpr double kTitleSize = 17.0;
constexpr double kTitleSmallSize = 14.0;

// A caption over a group of controls, on a line that runs over the group.
struct CaptionBracket {
    double left, right, y;  // the line runs from left to right at y, broken by its caption
    PrintedText caption;
};

// The two sections carry their titles on a coloured nameplate across their top instead of in the
// frame line.
bool hasNameplate(layout::Area area);
Box nameplateOf(layout::Area area);

std::vector<PrintedText> planLabels(cairo_t* cr, const Typeface& type);
std::vector<PrintedText> planTitles(cairo_t* cr, const Typeface& type);
std::vector<CaptionBracket> planBrackets(cairo_t* cr, const Typeface& type);

// Every fault of the plan, one line each; empty when the print fits.
std::vector<std::string> checkPrint(cairo_t* cr, const Typeface& type);

// Draws one planned text in the current source.
void print(cairo_t* cr, const Typeface& type, const PrintedText& text);

}  // namespace artgen
