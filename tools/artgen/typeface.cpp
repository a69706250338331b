/*
 * Loads one font file through FreeType into a Cairo font face, then measures and draws text with
 * it. Every measuring and drawing method first calls select, which sets the face, the size and
 * unhinted options on the context, so widths measured here follow what draw later puts down.
 * smallCapsRuns splits small-capital text into runs. smallCapsWidth and drawSmallCapsCentred walk
 * the same runs with one tracking gap between them, so both place the runs alike.
 */
#include "typeface.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

namespace artgen {
namespace {

// The FreeType library and face live as long as Cairo keeps the font face, which may be longer
// than the Typeface that made it.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is released before the library that made it.
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Only the key's address matters to Cairo; it tags the FreeType data attached to the face.
const cairo_user_data_key_t kFreeTypeKey{};

void releaseFreeType(void* data) { delete static_cast<FreeTypeFace*>(data); }

// One run of text drawn at one size.
struct Run {
    std::string text;
    double size;
};

std::vector<Run> smallCapsRuns(const std::string& text, double size, double smallSize) {
    std::vector<Run> runs;
    bool wordStart = true;
    for (char c : text) {
        // A letter is large only at the start or right after a space, and every character is
        // upper-cased. "Volume Out" at 17 and 14 gives the runs "V" 17, "OLUME " 14, "O" 17 and
        // "UT" 14. A digit at a word's start stays small and makes the next letter small too.
        const bool large = wordStart && std::isalpha(static_cast<unsigned char>(c));
        const double runSize = large ? size : smallSize;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (runs.empty() || runs.back().size != runSize)
            runs.push_back({std::string(1, upper), runSize});
        else
            runs.back().text += upper;
        wordStart = c == ' ';
    }
    return runs;
}

}  // namespace

Typeface::Typeface(const std::string& fontFile) {
    auto freeType = std::make_unique<FreeTypeFace>();
    if (FT_Init_FreeType(&freeType->library) != 0) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(freeType->library, fontFile.c_str(), 0, &freeType->face) != 0)
        throw std::runtime_error("cannot read the font " + fontFile);
    face = cairo_ft_font_face_create_for_ft_face(freeType->face, FT_LOAD_NO_HINTING);
    // Until Cairo accepts the data, the unique_ptr owns it and frees it on any throw. Once Cairo
    // accepts it, release hands it over, and Cairo calls releaseFreeType when the font face is
    // destroyed.
    if (cairo_font_face_set_user_data(face, &kFreeTypeKey, freeType.get(), releaseFreeType) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw std::runtime_error("cannot use the font " + fontFile);
    }
    freeType.release();
}

Typeface::~Typeface() { cairo_font_face_destroy(face); }

void Typeface::select(cairo_t* cr, double size) const {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hints off, widths stay proportional to size, so a layout measured at one scale holds at
    // another.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double Typeface::width(cairo_t* cr, const std::string& text, double size, double tracking) const {
    if (text.empty()) return 0.0;
    select(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // There is one tracking gap between each pair of neighbouring letters: five letters with
    // tracking 1.2 add 4.8.
    return extents.x_advance + tracking * static_cast<double>(text.size() - 1);
}

double Typeface::capHeight(cairo_t* cr, double size) const {
    select(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    // Cairo's y bearing is negative for ink above the baseline, so its negation is the height of
    // "H".
    return -extents.y_bearing;
}

void Typeface::draw(cairo_t* cr, const std::string& text, double x, double y, double size, double tracking) const {
    select(cr, size);
    // Without tracking, the string goes down in one call. With tracking, each letter is placed by
    // its own advance plus the tracking, as width counts it.
    if (tracking == 0.0) {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text.c_str());
        return;
    }
    for (char c : text) {
        const char letter[2] = {c, '\0'};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, letter, &extents);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, letter);
        x += extents.x_advance + tracking;
    }
}

void Typeface::addPath(cairo_t* cr, const std::string& text, double x, double y, double size, double tracking) const {
    select(cr, size);
    for (char c : text) {
        const char letter[2] = {c, '\0'};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, letter, &extents);
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, letter);
        x += extents.x_advance + tracking;
    }
}

void Typeface::drawCentred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                           double tracking) const {
    const double left = cx - width(cr, text, size, tracking) / 2.0;
    draw(cr, text, left, cy + capHeight(cr, size) / 2.0, size, tracking);
}

double Typeface::smallCapsWidth(cairo_t* cr, const std::string& text, double size, double smallSize,
                                double tracking) const {
    double total = 0.0;
    for (const Run& run : smallCapsRuns(text, size, smallSize))
        total += width(cr, run.text, run.size, tracking) + tracking;
    return total - tracking;
}

void Typeface::drawSmallCapsCentred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                                    double smallSize, double tracking) const {
    double x = cx - smallCapsWidth(cr, text, size, smallSize, tracking) / 2.0;
    // The baseline comes from the large size's capital height, so the small runs share the large
    // letters' baseline.
    const double baseline = cy + capHeight(cr, size) / 2.0;
    for (const Run& run : smallCapsRuns(text, size, smallSize)) {
        draw(cr, run.text, x, baseline, run.size, tracking);
        x += width(cr, run.text, run.size, tracking) + tracking;
    }
}

}  // namespace artgen
