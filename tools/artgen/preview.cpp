/*
 * Renders a PNG of how the editor will show the panel, using the pictures already written to the
 * resources folder. The context is scaled by options.scale, so every step works in design units.
 * Each control's picture is drawn at its first frame, or, with `lit`, at its last frame, its on
 * picture or its handle at the top. The version and program texts follow in the editor's styles,
 * then the corner resizer. From scale 1.5 up, Pictures reads the 2x files and draws them at half
 * scale, so both sizes cover the same rectangles. An unreadable picture or a failed PNG write
 * throws runtime_error.
 */
#include "preview.h"

#include <cmath>
#include <stdexcept>

#include "imagefile.h"
#include "rz.layout.h"

namespace artgen {
namespace {

using layout::Bitmap;
using layout::Control;
using layout::ControlClass;

// The editor draws the high-resolution pictures from a drawing scale of 1.5 on.
constexpr double kHighResolutionFrom = 1.5;

// The texts the editor draws itself, in its own styles (size, colour).
constexpr double kVersionSize = 24.0;
constexpr double kProgramSize = 28.0;

class Pictures {
public:
    // The folder and the choice of 1x or 2x files are fixed for every draw call.
    Pictures(const std::string& folder, bool high) : folder(folder), high(high) {}

    // Draws frame `frame` (from 0) of `bitmap` into `bounds`, centred like the editor draws it.
    void draw(cairo_t* cr, Bitmap bitmap, int frame, const layout::Rect& bounds) {
        const layout::BitmapInfo& info = layout::bitmapInfo(bitmap);
        const std::string path = folder + "/" + (high ? info.file2x : info.file);
        Surface picture = readPicture(path);
        if (!picture) throw std::runtime_error("cannot read " + path);
        const double density = high ? 2.0 : 1.0;
        // The picture is centred in the bounds. A 50-unit picture in 60-unit bounds starts 5 units
        // in.
        const double x = bounds.left + (bounds.width() - info.width) / 2.0;
        const double y = bounds.top + (bounds.height() - info.height) / 2.0;
        cairo_save(cr);
        // The clip keeps one frame's rectangle. Moving up by frame times height then brings that
        // frame of the vertical strip into it: frame 2 of 40-unit frames shifts up 80.
        cairo_rectangle(cr, x, y, info.width, info.height);
        cairo_clip(cr);
        cairo_translate(cr, x, y - static_cast<double>(frame) * info.height);
        // Scaling by 1/density maps 2x pixels back onto design units.
        cairo_scale(cr, 1.0 / density, 1.0 / density);
        cairo_set_source_surface(cr, picture.get(), 0, 0);
        // The filter matters because the source is resampled whenever the overall scale is not 1.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

private:
    std::string folder;
    bool high;
};

// The handle of a fader at the top (maximum) or bottom (minimum) of its track.
layout::Rect handleRect(const Control& c, bool atTop) {
    // With atTop the handle is flush with the bounds' top. Otherwise its bottom meets the bounds'
    // bottom.
    const int h = layout::bitmapInfo(Bitmap::HandleV).height;
    const int top = atTop ? c.bounds.top : c.bounds.bottom - h;
    return {c.bounds.left, top, c.bounds.right, top + h};
}

void drawControl(cairo_t* cr, Pictures& pictures, const Control& c, bool lit) {
    // This is the last frame index, and 0 for controls with no picture.
    const int last = c.bitmap == Bitmap::None ? 0 : layout::bitmapInfo(c.bitmap).frames - 1;
    switch (c.kind) {
        case ControlClass::Background:
        case ControlClass::IBitmapControl:
        case ControlClass::IWXKnobControl:
        case ControlClass::IWXSwitchControl:
        case ControlClass::IWXSwitchMidiLearn:
            // Lit shows the last frame and unlit shows the first.
            pictures.draw(cr, c.bitmap, lit ? last : 0, c.bounds);
            break;
        case ControlClass::IWXUtilityKick:
            pictures.draw(cr, c.bitmap, 0, c.bounds);
            break;
        case ControlClass::IWXButtonKick:
            // A button kick changes picture rather than frame when lit.
            pictures.draw(cr, lit ? c.onBitmap : c.bitmap, 0, c.bounds);
            break;
        case ControlClass::IWXFaderVControl:
            // Lit puts the handle at the top (maximum). Otherwise it sits at the bottom.
            pictures.draw(cr, c.bitmap, 0, handleRect(c, lit));
            break;
        // Other kinds are not drawn from pictures here.
        default:
            break;
    }
}

void drawText(cairo_t* cr, const Typeface& type, const std::string& text, const layout::Rect& r, double size,
              bool alignRight) {
    const double width = type.width(cr, text, size);
    const double cy = (r.top + r.bottom) / 2.0;
    // Right alignment ends the text at r.right. Otherwise it is centred.
    const double x = alignRight ? r.right - width : (r.left + r.right - width) / 2.0;
    // The baseline sits half a cap height below the middle, so capitals are centred vertically in
    // r.
    type.draw(cr, text, x, cy + type.capHeight(cr, size) / 2.0, size);
}

}  // namespace

void writePreview(const PreviewOptions& options, const Typeface& type) {
    // The size is truncated: a 1000-unit width at scale 0.75 gives 750 pixels.
    const int width = static_cast<int>(std::trunc(layout::kWidth * options.scale));
    const int height = static_cast<int>(std::trunc(layout::kHeight * options.scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, options.scale, options.scale);

    Pictures pictures(options.resources, options.scale >= kHighResolutionFrom);
    for (const Control& c : layout::kControls) drawControl(cr, pictures, c, options.lit);

    // The version is drawn in every ITextControl's bounds.
    for (const Control& c : layout::kControls) {
        if (c.kind == ControlClass::ITextControl) {
            cairo_set_source_rgba(cr, 240 / 255.0, 220 / 255.0, 200 / 255.0, 1.0);
            drawText(cr, type, options.version, c.bounds, kVersionSize, true);
        }
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 192 / 255.0);
    drawText(cr, type, options.programNumber, layout::kProgramNumber, kProgramSize, false);
    drawText(cr, type, options.programName, layout::kProgramName, kProgramSize, false);
    // The corner resizer's triangle in its resting colour, clipped to its square.
    const layout::Rect& square = layout::kCornerResizer;
    const layout::Rect& t = layout::kCornerTriangle;
    cairo_rectangle(cr, square.left, square.top, square.width(), square.height());
    cairo_clip(cr);
    cairo_move_to(cr, t.left, t.bottom);
    cairo_line_to(cr, t.right, t.top);
    cairo_line_to(cr, t.right, t.bottom);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 0, 32 / 255.0);
    cairo_fill(cr);

    cairo_destroy(cr);
    // The context is destroyed before the write so all drawing is finished. The surface is freed
    // before the status is checked, so no path leaks it.
    const cairo_status_t status = cairo_surface_write_to_png(surface, options.output.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + options.output);
}

}  // namespace artgen
