#pragma once
// Decoding of the picture files the editor ships: PNG (through Cairo) and JPEG (through libjpeg),
// told apart by their first bytes, not by their names.

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug {
namespace igraphics {

// A new image surface (ARGB32 for PNG, RGB24 for JPEG) that the caller destroys, or nullptr for a
// missing, unknown or damaged file.
cairo_surface_t* DecodeImageFile(const std::string& path);

}  // namespace igraphics
}  // namespace iplug
