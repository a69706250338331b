// Feeds arbitrary bytes to the editor's picture decoder as a file: a damaged PNG or JPEG in a
// resource folder must give no picture or a picture of the size it claims, never a crash or a
// huge allocation.

#include <cairo.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "IImageDecoder.h"

namespace {

const std::string& picturePath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/rz-image-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        return std::string(pattern) + "/picture";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(picturePath().c_str(), "wb");
    if (!file) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);
    cairo_surface_t* surface = iplug::igraphics::DecodeImageFile(picturePath());
    if (!surface) return 0;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(surface) <= 0 ||
        cairo_image_surface_get_height(surface) <= 0)
        abort();
    cairo_surface_destroy(surface);
    return 0;
}
