#pragma once
// A TrueType font loaded through FreeType for Cairo. Faces are shared in the process by file path,
// with one FreeType library for all of them.

#include <memory>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug {
namespace igraphics {

class IFontFace {
public:
    // The face of the font file, loaded on first use; nullptr for a missing or damaged file.
    static std::shared_ptr<const IFontFace> Load(const std::string& path);

    explicit IFontFace(cairo_font_face_t* face) : mFace(face) {}
    ~IFontFace();
    IFontFace(const IFontFace&) = delete;
    IFontFace& operator=(const IFontFace&) = delete;

    cairo_font_face_t* GetCairoFace() const { return mFace; }

private:
    cairo_font_face_t* mFace;
};

}  // namespace igraphics
}  // namespace iplug
