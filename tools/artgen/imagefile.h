#pragma once
// Reading the pictures back: PNG through Cairo, JPEG through libjpeg, both into Cairo image
// surfaces in Cairo's 32-bit format.

#include <cairo.h>

#include <memory>
#include <string>

namespace artgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Null when the file is missing or cannot be decoded.
Surface readPng(const std::string& path);
Surface readJpeg(const std::string& path);
// By the file's extension.
Surface readPicture(const std::string& path);

}  // namespace artgen
