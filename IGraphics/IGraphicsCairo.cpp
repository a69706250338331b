// The drawing context's Cairo side: the controls drawn into a Cairo context in window pixels,

#include "CairoColour.h"
// offscreen rendering, and the drawing operations controls use.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "IFontFace.h"
#include "IGraphics.h"
#include "IUTF8.h"

namespace iplug {
namespace igraphics {
namespace {

// The area grown to whole window pixels, so that no pixel at its edge is half drawn over old content.
IRECT PixelAligned(const IRECT& area, float scale) {
    // Each side moves outwards to the nearest pixel line: at scale 2, L = 10.3 becomes floor(20.6)
    // / 2 = 10 and R = 10.7 becomes ceil(21.4) / 2 = 11.
    return IRECT(std::floor(area.L * scale) / scale, std::floor(area.T * scale) / scale,
                 std::ceil(area.R * scale) / scale, std::ceil(area.B * scale) / scale);
}

void AddRectangle(cairo_t* cr, const IRECT& r) { cairo_rectangle(cr, r.L, r.T, r.W(), r.H()); }

// Where the text's baseline starts for its alignment in the rectangle.
void TextOrigin(const IText& style, const IRECT& bounds, const cairo_font_extents_t& font,
                const cairo_text_extents_t& text, double& x, double& y) {
    // The horizontal origin comes from the text's advance width: centred in L = 0, R = 100 with an
    // advance of 40 gives x = 50 - 20 = 30.
    switch (style.mAlign) {
        case EAlign::Near:
            x = bounds.L;
            break;
        case EAlign::Center:
            x = bounds.MW() - text.x_advance / 2.0;
            break;
        case EAlign::Far:
            x = bounds.R - text.x_advance;
            break;
    }
    // Cairo's ascent and descent are both positive distances from the baseline, so Middle with MH
    // = 50, ascent 10 and descent 4 gives y = 53, centring the whole span.
    switch (style.mVAlign) {
        case EVAlign::Top:
            y = bounds.T + font.ascent;
            break;
        case EVAlign::Middle:
            y = bounds.MH() + (font.ascent - font.descent) / 2.0;
            break;
        case EVAlign::Bottom:
            y = bounds.B - font.descent;
            break;
    }
}

}  // namespace

// A null or errored context draws nothing and leaves the dirt marked; ClearDirt runs only after
// DrawControls has painted, and only over the aligned area.
void IGraphics::Draw(cairo_t* cr, const IRECT& area) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    const IRECT drawn = PixelAligned(area.Intersect(DesignBounds()), GetTotalScale());
    if (drawn.Empty()) return;
    DrawControls(cr, drawn);
    ClearDirt(drawn);
}

void IGraphics::DrawControls(cairo_t* cr, const IRECT& area) {
    const double scale = GetTotalScale();
    cairo_save(cr);
    // After scaling, the clip path and every control's drawing are in design units while Cairo
    // writes window pixels.
    cairo_scale(cr, scale, scale);
    AddRectangle(cr, area);
    cairo_clip(cr);
    // Whatever no control covers is black, never what was there before.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_paint(cr);
    // The drawing operations below act only while this is set, that is only from within a
    // control's Draw during this loop.
    mDrawContext = cr;
    ForEachControl([&](IControl& control) {
        if (control.IsHidden() || !control.GetRECT().Intersects(area)) return;
        // Each control is clipped to its own rectangle inside the area clip, and its changes to
        // the context are undone before the next one draws.
        cairo_save(cr);
        AddRectangle(cr, control.GetRECT());
        cairo_clip(cr);
        control.Draw(*this);
        cairo_restore(cr);
    });
    mDrawContext = nullptr;
    cairo_restore(cr);
}

cairo_surface_t* IGraphics::RenderOffscreen() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowWidth(), WindowHeight());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    DrawControls(cr, DesignBounds());
    cairo_destroy(cr);
    // Flushing finishes pending drawing before the caller reads the pixels; the caller owns and
    // destroys the returned surface.
    cairo_surface_flush(surface);
    return surface;
}

bool IGraphics::WritePNG(const char* path) {
    if (!path || !*path) return false;
    cairo_surface_t* surface = RenderOffscreen();
    if (!surface) return false;
    // The surface is destroyed whether or not the write worked; false also covers an empty path
    // and a failed render.
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame) {
    if (!mDrawContext) return;
    const APIBitmap* image = bitmap.GetAPIBitmap(GetTotalScale());
    if (!image) return;
    // The image is split into equal horizontal bands: an image 600 pixels tall with bitmap.N() of
    // 5 gives bands of 120 pixels.
    const int framePixels = image->H() / bitmap.N();
    if (framePixels <= 0 || image->W() <= 0) return;
    // Frames count from 1 and are clamped: frame 0 draws the first band, frame 9 of 5 the last,
    // which starts at 4 × 120 = 480 pixels.
    const int frameIdx = std::clamp(frame, 1, bitmap.N()) - 1;
    const double width = bitmap.W();
    const double height = bitmap.FrameHeight();

    // A frame of its own, padded at its edges, so filtering never reaches into the next frame.
    cairo_surface_t* frameSurface = cairo_surface_create_for_rectangle(
        image->GetSurface(), 0, static_cast<double>(frameIdx) * framePixels, image->W(), framePixels);
    cairo_t* cr = mDrawContext;
    cairo_save(cr);
    // The band is centred in bounds at bitmap.W() by bitmap.FrameHeight() design units: an image
    // 100 pixels wide drawn at width 50 is scaled by 0.5.
    cairo_translate(cr, bounds.MW() - width / 2.0, bounds.MH() - height / 2.0);
    cairo_scale(cr, width / image->W(), height / framePixels);
    cairo_set_source_surface(cr, frameSurface, 0.0, 0.0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0.0, 0.0, image->W(), framePixels);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(frameSurface);
}

void IGraphics::DrawText(const IText& style, const char* str, const IRECT& bounds) {
    if (!mDrawContext || !str || !*str || !(style.mSize > 0.f)) return;
    const std::shared_ptr<const IFontFace> font = GetFontFace(style.mFont);
    if (!font) return;
    const std::string text = MakeValidUTF8(str);
    cairo_t* cr = mDrawContext;
    cairo_save(cr);
    // A finite, non-zero angle in degrees rotates the text about the centre of bounds; the
    // translations around the rotation keep that centre fixed.
    if (style.mAngle != 0.f && std::isfinite(style.mAngle)) {
        cairo_translate(cr, bounds.MW(), bounds.MH());
        cairo_rotate(cr, style.mAngle * M_PI / 180.0);
        cairo_translate(cr, -bounds.MW(), -bounds.MH());
    }
    cairo_set_font_face(cr, font->GetCairoFace());
    cairo_set_font_size(cr, style.mSize);
    // Unhinted metrics keep the text's layout the same at every scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_font_extents_t fontExtents;
    cairo_text_extents_t textExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents(cr, text.c_str(), &textExtents);
    double x = 0.0;
    double y = 0.0;
    // The origin uses extents measured with the same face, size and unhinted options the glyphs
    // are drawn with.
    TextOrigin(style, bounds, fontExtents, textExtents, x, y);
    SetSourceColor(cr, style.mFGColor);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// This does nothing outside DrawControls; cairo_fill consumes the path, so nothing carries over to
// the next call.
void IGraphics::FillRect(const IColor& color, const IRECT& bounds) {
    if (!mDrawContext) return;
    SetSourceColor(mDrawContext, color);
    AddRectangle(mDrawContext, bounds);
    cairo_fill(mDrawContext);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3) {
    if (!mDrawContext) return;
    SetSourceColor(mDrawContext, color);
    cairo_move_to(mDrawContext, x1, y1);
    cairo_line_to(mDrawContext, x2, y2);
    cairo_line_to(mDrawContext, x3, y3);
    cairo_close_path(mDrawContext);
    cairo_fill(mDrawContext);
}

}  // namespace igraphics
}  // namespace iplug
