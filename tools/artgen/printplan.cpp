/*
 * Places every text of the panel from the layout and checks the result before anything is drawn.
 * planLabels, planTitles and planBrackets measure each text with the Typeface on the given Cairo
 * context and store the box its ink may cover. checkPrint reruns all three and tests those boxes
 * against the areas, the resizing corner, the controls and each other. print later draws a text by
 * the same plain or small-caps test that inkBox measured with, so the checked box and the drawn
 * ink agree.
 */
#include "printplan.h"

#include <algorithm>

namespace artgen {
namespace {

using layout::Area;
using layout::Control;
using layout::LabelPlace;

constexpr double kLabelGap = 3.0;      // between a control and the top of its label's capitals
constexpr double kTitleIndent = 16.0;  // from an area's left edge to its title
constexpr double kTitleTracking = 1.2;
constexpr double kCaptionTracking = 1.0;
constexpr double kDescent = 0.24;      // of the size, below the baseline
constexpr double kBracketRise = 28.0;  // a group's caption line stands this far above the group
constexpr double kPlateInset = 12.0;
constexpr double kPlateTop = 18.0;
constexpr double kPlateHeight = 26.0;

// The baseline lies half a capital height below cy, which centres the capitals on cy; the box runs
// from the capitals' top to kDescent of the size below the baseline. With a capital height of 10
// and cy 100, a 14-unit label gets its baseline at 105 and a box from 95 to 108.36.
Box inkBox(cairo_t* cr, const Typeface& type, const PrintedText& t) {
    const double width = t.size == t.smallSize ? type.width(cr, t.text, t.size, t.tracking)
                                               : type.smallCapsWidth(cr, t.text, t.size, t.smallSize, t.tracking);
    const double cap = type.capHeight(cr, t.size);
    const double baseline = t.cy + cap / 2.0;
    return {t.cx - width / 2.0, baseline - cap, t.cx + width / 2.0, baseline + t.size * kDescent};
}

PrintedText placed(cairo_t* cr, const Typeface& type, PrintedText t) {
    t.box = inkBox(cr, type, t);
    return t;
}

// Controls captioned together: the rows from first to last, under one caption.
struct Group {
    Area area;
    int firstRow, lastRow;
    const char* caption;
};
// Each section's register volume knobs.
constexpr Group kVolumeGroups[] = {
    {Area::Percussive, 31, 34, "Volume"},
    {Area::Ensemble, 44, 48, "Volume"},
};

const Control& rowControl(int row) {
    return *std::find_if(layout::kControls.begin(), layout::kControls.end(),
                         [row](const Control& c) { return c.row == row; });
}

}  // namespace

bool hasNameplate(Area area) { return area == Area::Percussive || area == Area::Ensemble; }

// An area with left 0, top 100 and right 400 gets a plate from 12 to 388 across and from 118 to
// 144 down.
Box nameplateOf(Area area) {
    const layout::Rect& r = layout::areaInfo(area).bounds;
    return {r.left + kPlateInset, r.top + kPlateTop, r.right - kPlateInset, r.top + kPlateTop + kPlateHeight};
}

Box boxOf(const layout::Rect& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }

std::vector<PrintedText> planLabels(cairo_t* cr, const Typeface& type) {
    std::vector<PrintedText> labels;
    for (size_t i = 0; i < layout::kControls.size(); ++i) {
        const Control& c = layout::kControls[i];
        // Controls with any other label place get no planned label, so checkPrint never tests
        // them.
        if (c.labelPlace != LabelPlace::Below && c.labelPlace != LabelPlace::Inside) continue;
        const double cap = type.capHeight(cr, kLabelSize);
        const double cx = (c.bounds.left + c.bounds.right) / 2.0;
        // A Below label's centre lies half a capital under the gap, which puts the capitals' top
        // exactly kLabelGap under the control's bottom.
        const double cy = c.labelPlace == LabelPlace::Below ? c.bounds.bottom + kLabelGap + cap / 2.0
                                                            : (c.bounds.top + c.bounds.bottom) / 2.0;
        // The index lets checkPrint skip the labelled control itself, which an Inside label lies
        // on.
        labels.push_back(placed(
            cr, type,
            {PrintedText::Kind::Label, c.label, cx, cy, kLabelSize, kLabelSize, 0.0, c.area, static_cast<int>(i), {}}));
    }
    return labels;
}

std::vector<PrintedText> planTitles(cairo_t* cr, const Typeface& type) {
    std::vector<PrintedText> titles;
    for (const layout::AreaInfo& a : layout::kAreas) {
        if (!a.title) continue;
        const double width = type.smallCapsWidth(cr, a.title, kTitleSize, kTitleSmallSize, kTitleTracking);
        const bool plate = hasNameplate(a.area);
        const Box p = nameplateOf(a.area);
        // Adding half the width to the edge plus kTitleIndent puts the title's left end at that
        // indent. Without a nameplate the title is centred half a unit under the area's top edge,
        // straddling the frame line, which is why checkPrint tests titles only across.
        titles.push_back(placed(cr, type,
                                {PrintedText::Kind::Title,
                                 a.title,
                                 (plate ? p.left : a.bounds.left) + kTitleIndent + width / 2.0,
                                 plate ? (p.top + p.bottom) / 2.0 : a.bounds.top + 0.5,
                                 kTitleSize,
                                 kTitleSmallSize,
                                 kTitleTracking,
                                 a.area,
                                 -1,
                                 {}}));
    }
    return titles;
}

std::vector<CaptionBracket> planBrackets(cairo_t* cr, const Typeface& type) {
    std::vector<CaptionBracket> brackets;
    for (const Group& g : kVolumeGroups) {
        const layout::Rect first = rowControl(g.firstRow).bounds, last = rowControl(g.lastRow).bounds;
        // The line reaches 6 units inside the outer controls and stands above the first control's
        // top; with first.top 200, y is 172.5.
        const double left = first.left + 6.0, right = last.right - 6.0, y = first.top - kBracketRise + 0.5;
        brackets.push_back({left, right, y,
                            placed(cr, type,
                                   {PrintedText::Kind::Caption,
                                    g.caption,
                                    (left + right) / 2.0,
                                    y,
                                    kTitleSize - 1.0,
                                    kTitleSmallSize,
                                    kCaptionTracking,
                                    g.area,
                                    -1,
                                    {}})});
    }
    return brackets;
}

std::vector<std::string> checkPrint(cairo_t* cr, const Typeface& type) {
    std::vector<PrintedText> all = planLabels(cr, type);
    for (PrintedText& t : planTitles(cr, type)) all.push_back(t);
    for (CaptionBracket& b : planBrackets(cr, type)) all.push_back(b.caption);

    std::vector<std::string> faults;
    const Box corner = boxOf(layout::kCornerClearance);
    for (size_t i = 0; i < all.size(); ++i) {
        const PrintedText& t = all[i];
        const Box area = boxOf(layout::areaInfo(t.area).bounds);
        // A title stands on its area's top line; everything else lies inside.
        const bool inside =
            t.box.left >= area.left && t.box.right <= area.right &&
            (t.kind == PrintedText::Kind::Title || (t.box.top >= area.top && t.box.bottom <= area.bottom));
        if (!inside) faults.push_back("\"" + t.text + "\" runs out of its area");
        if (t.box.overlaps(corner)) faults.push_back("\"" + t.text + "\" lies in the resizing corner");
        for (size_t k = 0; k < layout::kControls.size(); ++k) {
            const Control& c = layout::kControls[k];
            // Controls of the Window area are exempt. overlaps is strict, so a box that only
            // touches a control's edge passes.
            if (c.area == Area::Window || static_cast<int>(k) == t.control) continue;
            if (t.box.overlaps(boxOf(c.bounds)))
                faults.push_back("\"" + t.text + "\" runs into the control of row " + std::to_string(c.row));
        }
        // Starting at i + 1 reports each colliding pair once, naming the earlier text first.
        for (size_t k = i + 1; k < all.size(); ++k)
            if (t.box.overlaps(all[k].box)) faults.push_back("\"" + t.text + "\" runs into \"" + all[k].text + "\"");
    }
    return faults;
}

void print(cairo_t* cr, const Typeface& type, const PrintedText& text) {
    // Labels, whose smallSize equals size, take the plain path.
    if (text.size == text.smallSize)
        type.drawCentred(cr, text.text, text.cx, text.cy, text.size, text.tracking);
    else
        type.drawSmallCapsCentred(cr, text.text, text.cx, text.cy, text.size, text.smallSize, text.tracking);
}

}  // namespace artgen
