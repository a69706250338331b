#pragma once
// A picture being drawn: a Cairo image surface whose drawing context works in design units, scaled
// to the picture's resolution (1 or 2 pixels per design unit).

#include <cairo.h>

#include <string>

namespace artgen {

class Canvas {
public:
    // `width` x `height` design units at `scale` pixels per unit, transparent.
    Canvas(int width, int height, int scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return image; }
    int scale() const { return pixelsPerUnit; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Throw std::runtime_error naming the file when it cannot be written.
    void writePng(const std::string& path) const;
    void writeJpeg(const std::string& path, int quality) const;

private:
    cairo_surface_t* image;
    cairo_t* context;
    int pixelsPerUnit;
};

}  // namespace artgen
