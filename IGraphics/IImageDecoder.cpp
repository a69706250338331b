#include "IImageDecoder.h"

#include <cairo.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace iplug {
namespace igraphics {
namespace {

// A damaged header may claim any size; no picture of the editor comes near this many pixels.
constexpr unsigned long long kMaxPixels = 1ull << 26;

enum class EImageKind { Unknown, PNG, JPEG };

uint32_t BigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// A PNG's size is in its first chunk: checked before Cairo allocates the whole picture.
bool PNGSizeIsSane(const unsigned char* head) {
    if (std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    return static_cast<unsigned long long>(BigEndian32(head + 16)) * BigEndian32(head + 20) <= kMaxPixels;
}

EImageKind KindOfFile(FILE* file) {
    unsigned char head[24] = {};
    const size_t read = std::fread(head, 1, sizeof(head), file);
    std::rewind(file);
    static const unsigned char kPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (read == sizeof(head) && std::memcmp(head, kPNG, sizeof(kPNG)) == 0)
        return PNGSizeIsSane(head) ? EImageKind::PNG : EImageKind::Unknown;
    if (read >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return EImageKind::JPEG;
    return EImageKind::Unknown;
}

cairo_surface_t* KeepIfGood(cairo_surface_t* surface) {
    if (surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
}

cairo_status_t ReadFromFile(void* closure, unsigned char* data, unsigned int length) {
    return std::fread(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_READ_ERROR;
}

cairo_surface_t* DecodePNG(FILE* file) {
    return KeepIfGood(cairo_image_surface_create_from_png_stream(ReadFromFile, file));
}

// libjpeg ends the process on an error unless the error handler jumps out.
struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1); }
void IgnoreJpegMessage(j_common_ptr) {}

// Plain C data only between setjmp and longjmp, so the jump skips no destructor.
cairo_surface_t* DecodeJPEG(FILE* file) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = IgnoreJpegMessage;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Cairo's RGB24 is one 32-bit word per pixel, blue in the lowest byte on this processor.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    if (static_cast<unsigned long long>(info.output_width) * info.output_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = KeepIfGood(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                                    static_cast<int>(info.output_height)));
    if (!surface) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(stride);
        jpeg_read_scanlines(&info, &row, 1);
    }
    cairo_surface_mark_dirty(surface);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

}  // namespace

cairo_surface_t* DecodeImageFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    cairo_surface_t* surface = nullptr;
    switch (KindOfFile(file)) {
        case EImageKind::PNG:
            surface = DecodePNG(file);
            break;
        case EImageKind::JPEG:
            surface = DecodeJPEG(file);
            break;
        case EImageKind::Unknown:
            break;
    }
    std::fclose(file);
    return surface;
}

}  // namespace igraphics
}  // namespace iplug
