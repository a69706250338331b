/*
 * Implements Canvas: one ARGB32 Cairo image surface and its context, created together and
 * destroyed together. The context is pre-scaled, so drawing code works in design units. writePng
 * hands the surface to Cairo. writeJpeg packs each row into RGB bytes and streams it through
 * libjpeg into a file that closes itself on every exit path. Both flush the surface first so any
 * pending drawing reaches the pixel data.
 */
#include "canvas.h"

#include <jpeglib.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace artgen {

// The surface size in pixels is the design size times the scale: 100 by 40 at scale 2 gives 200 by
// 80 pixels.
Canvas::Canvas(int width, int height, int scale)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale)),
      context(cairo_create(image)),
      pixelsPerUnit(scale) {
    // Cairo reports creation failures through status values rather than null pointers, so both
    // objects are checked here.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_status(context) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a picture of " + std::to_string(width * scale) + " x " +
                                 std::to_string(height * scale) + " pixels");
    // After this, one design unit covers scale pixels, so the same drawing code produces both
    // resolutions.
    cairo_scale(context, scale, scale);
}

Canvas::~Canvas() {
    // The context is destroyed before the surface it draws on.
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

int Canvas::pixelWidth() const { return cairo_image_surface_get_width(image); }
int Canvas::pixelHeight() const { return cairo_image_surface_get_height(image); }

void Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(image);
    if (cairo_surface_write_to_png(image, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Cairo keeps premultiplied native-endian 0xAARRGGBB words; the background is opaque, so the colour
// bytes are the colour.
std::vector<JSAMPLE> rgbRow(const unsigned char* row, int width) {
    // Shifting by 16, 8 and 0 picks out red, green and blue; the alpha byte in the top 8 bits is
    // dropped. For example, the word 0xFF336699 becomes 0x33, 0x66, 0x99.
    std::vector<JSAMPLE> rgb(static_cast<size_t>(width) * 3);
    const auto* pixels = reinterpret_cast<const uint32_t*>(row);
    for (int x = 0; x < width; ++x) {
        rgb[static_cast<size_t>(x) * 3 + 0] = static_cast<JSAMPLE>((pixels[x] >> 16) & 0xff);
        rgb[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>((pixels[x] >> 8) & 0xff);
        rgb[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(pixels[x] & 0xff);
    }
    return rgb;
}

}  // namespace

void Canvas::writeJpeg(const std::string& path, int quality) const {
    cairo_surface_flush(image);
    // FileCloser closes the file whenever the function exits, including by a throw.
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot write " + path);

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // With libjpeg's standard handler, a fatal encoder error ends the process rather than
    // throwing.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(pixelWidth());
    info.image_height = static_cast<JDIMENSION>(pixelHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour keeps the thin printed lines and the coloured stripes sharp.
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    // Optimised coding builds Huffman tables for this image, giving a smaller file at the cost of
    // an extra pass.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    while (info.next_scanline < info.image_height) {
        // Rows are located by stride rather than by width times 4, since Cairo may pad each row.
        std::vector<JSAMPLE> rgb = rgbRow(data + static_cast<size_t>(info.next_scanline) * stride, pixelWidth());
        JSAMPROW rows[1] = {rgb.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // ferror catches write errors already seen, and fflush pushes out the last buffered bytes so a
    // failure there is reported before the closer runs.
    if (std::ferror(file.get()) || std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace artgen
