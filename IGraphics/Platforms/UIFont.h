#pragma once
// The font of the platform's own windows (menus, message boxes, text fields), measured and drawn
// with Cairo: the desktop's, or a face of the editor's own (a text field in its control's style).

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace iplug {
namespace igraphics {

class IFontFace;

class UIFont {
public:
    // Without a face, the editor's font file or a font every desktop has.
    explicit UIFont(double pixelSize, std::shared_ptr<const IFontFace> face = nullptr)
        : mSize(pixelSize), mFace(std::move(face)) {}

    void Select(cairo_t* cr) const;
    // The advance of the text in pixels.
    double Measure(const std::string& text) const;
    double Size() const { return mSize; }
    // Distance from the top of a line to its baseline, and the height of a line.
    double Ascent() const;
    double LineHeight() const;

    // The longest start of the text, cut at a character, that fits the width with an ellipsis
    // after it; the text itself when it fits.
    std::string Fit(const std::string& text, double width) const;
    // The length in bytes of the longest start of the text, cut at a character, no wider than the
    // width; 0 when not even the first character fits.
    size_t FittingLength(const std::string& text, double width) const;

    // The end of the last whole character within the first `limit` bytes.
    static size_t CharacterBoundaryAtOrBefore(const std::string& text, size_t limit);
    static constexpr size_t kMaxFittedBytes = 1024;

private:
    double mSize;
    std::shared_ptr<const IFontFace> mFace;
};

}  // namespace igraphics
}  // namespace iplug
