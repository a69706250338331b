#include "imagefile.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace artgen {
namespace {

// libjpeg reports a broken file through its error handler; jump back out instead of exiting.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1); }

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Decodes into `surface`, which the caller creates once the size is known. Kept free of C++
// objects with destructors because a decoding error jumps out of it.
bool decodeJpeg(FILE* file, cairo_surface_t** surface) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;  // Cairo's 32-bit pixel in memory on a little-endian machine
    jpeg_start_decompress(&info);
    *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                          static_cast<int>(info.output_height));
    unsigned char* data = cairo_image_surface_get_data(*surface);
    const int stride = cairo_image_surface_get_stride(*surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = data + static_cast<size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(*surface);
    return true;
}

}  // namespace

Surface readPng(const std::string& path) {
    Surface surface(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

Surface readJpeg(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    cairo_surface_t* decoded = nullptr;
    const bool ok = decodeJpeg(file, &decoded);
    std::fclose(file);
    Surface surface(decoded);
    if (!ok || !decoded || cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

Surface readPicture(const std::string& path) { return endsWith(path, ".jpg") ? readJpeg(path) : readPng(path); }

}  // namespace artgen
