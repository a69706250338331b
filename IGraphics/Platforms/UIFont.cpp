#include "UIFont.h"

#include <cairo.h>

#include <memory>
#include <vector>

#include "IFontFace.h"
#include "IResourcePath.h"
#include "IUTF8.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// A context to measure with, made once: measuring needs no window.
cairo_t* MeasuringContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

// The editor's own font from its resources, or a font every desktop has; Cairo's choice of a
// sans-serif face only when none of them is there. Looked up once for the process.
cairo_font_face_t* Face() {
    static const std::shared_ptr<const IFontFace> file = [] {
        const std::string candidates[] = {LocateResource("Roboto-Regular.ttf"),
                                          "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        for (const std::string& path : candidates)
            if (auto face = path.empty() ? nullptr : IFontFace::Load(path)) return face;
        return std::shared_ptr<const IFontFace>();
    }();
    static cairo_font_face_t* fallback =
        file ? nullptr : cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    return file ? file->GetCairoFace() : fallback;
}

}  // namespace

void UIFont::Select(cairo_t* cr) const {
    cairo_set_font_face(cr, mFace ? mFace->GetCairoFace() : Face());
    cairo_set_font_size(cr, mSize);
}

double UIFont::Measure(const std::string& text) const {
    cairo_t* cr = MeasuringContext();
    Select(cr);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

double UIFont::Ascent() const {
    cairo_t* cr = MeasuringContext();
    Select(cr);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    return extents.ascent;
}

double UIFont::LineHeight() const {
    cairo_t* cr = MeasuringContext();
    Select(cr);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    return extents.height;
}

std::string UIFont::Fit(const std::string& text, double width) const {
    // No line of a menu or a box holds more characters than this: measure no further.
    const size_t longest = CharacterBoundaryAtOrBefore(text, kMaxFittedBytes);
    if (longest == text.size() && Measure(text) <= width) return text;
    const std::string start = text.substr(0, longest);
    return start.substr(0, FittingLength(start, width - Measure(kEllipsis))) + kEllipsis;
}

size_t UIFont::CharacterBoundaryAtOrBefore(const std::string& text, size_t limit) {
    size_t boundary = 0;
    while (boundary < text.size()) {
        const int length = UTF8SequenceLength(text.c_str() + boundary, text.size() - boundary);
        const size_t next = boundary + (length > 0 ? length : 1);
        if (next > limit) break;
        boundary = next;
    }
    return boundary;
}

size_t UIFont::FittingLength(const std::string& text, double width) const {
    // The character boundaries, then a binary search: widths grow with length.
    std::vector<size_t> ends;
    for (size_t offset = 0; offset < text.size();) {
        const int length = UTF8SequenceLength(text.c_str() + offset, text.size() - offset);
        offset += length > 0 ? length : 1;
        ends.push_back(offset);
    }
    size_t fits = 0, low = 0, high = ends.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (Measure(text.substr(0, ends[middle])) <= width) {
            fits = ends[middle];
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return fits;
}

}  // namespace igraphics
}  // namespace iplug
