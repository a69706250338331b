#pragma once
// The panel's lettering: one font file through FreeType into Cairo, unhinted so that text keeps
// its proportions at every scale, with letter spacing and small capitals.

#include <cairo.h>

#include <string>

namespace artgen {

class Typeface {
public:
    // Throws std::runtime_error when the file is missing or is no font.
    explicit Typeface(const std::string& fontFile);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Width of `text` at `size` design units with `tracking` units added after every letter but the last.
    double width(cairo_t* cr, const std::string& text, double size, double tracking = 0.0) const;
    // Height of a capital letter above the baseline.
    double capHeight(cairo_t* cr, double size) const;
    // Draws `text` with its baseline starting at (x, y) in the current source.
    void draw(cairo_t* cr, const std::string& text, double x, double y, double size, double tracking = 0.0) const;
    // Adds the letters' outlines to the current path, laid out as `draw` lays them.
    void addPath(cairo_t* cr, const std::string& text, double x, double y, double size, double tracking = 0.0) const;
    // Draws `text` centred on (cx, cy): horizontally on its width, vertically on its capital height.
    void drawCentred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                     double tracking = 0.0) const;

    // Small capitals: every word's first letter at `size`, the rest upper case at `smallSize`.
    double smallCapsWidth(cairo_t* cr, const std::string& text, double size, double smallSize, double tracking) const;
    void drawSmallCapsCentred(cairo_t* cr, const std::string& text, double cx, double cy, double size, double smallSize,
                              double tracking) const;

private:
    void select(cairo_t* cr, double size) const;

    cairo_font_face_t* face = nullptr;
};

}  // namespace artgen
