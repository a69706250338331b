#pragma once
// The small value types of the drawing toolkit: rectangles in design units, colours, text styles,
// mouse modifiers, cursors and the answers of modal boxes.

#include <algorithm>
#include <cstring>

namespace iplug {
namespace igraphics {

// A rectangle in design units: left, top, right, bottom, y growing downwards.
struct IRECT {
    float L = 0.f;
    float T = 0.f;
    float R = 0.f;
    float B = 0.f;

    IRECT() = default;
    IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
    // A rectangle of the given size with its top-left corner at (x, y).
    static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

    float W() const { return R - L; }
    float H() const { return B - T; }
    float MW() const { return 0.5f * (L + R); }
    float MH() const { return 0.5f * (T + B); }
    // Empty when it encloses no area (NaN sides included).
    bool Empty() const { return !(R > L && B > T); }
    // Left and top edges belong to the rectangle, right and bottom ones to its neighbours.
    bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
    bool Intersects(const IRECT& other) const {
        return !Empty() && !other.Empty() && L < other.R && other.L < R && T < other.B && other.T < B;
    }
    IRECT Intersect(const IRECT& other) const {
        if (!Intersects(other)) return IRECT();
        return IRECT(std::max(L, other.L), std::max(T, other.T), std::min(R, other.R), std::min(B, other.B));
    }
    // The smallest rectangle holding both; an empty side contributes nothing.
    IRECT Union(const IRECT& other) const {
        if (Empty()) return other;
        if (other.Empty()) return *this;
        return IRECT(std::min(L, other.L), std::min(T, other.T), std::max(R, other.R), std::max(B, other.B));
    }
    IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
    // Moves each side outwards by its own amount (negative amounts move it inwards).
    IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
    IRECT GetPadded(float all) const { return GetPadded(-all, -all, all, all); }
    bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
    bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// A colour with alpha, each channel 0..255.
struct IColor {
    int A = 255;
    int R = 0;
    int G = 0;
    int B = 0;

    IColor() = default;
    IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
    bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
    bool operator!=(const IColor& o) const { return !(*this == o); }
};

const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
const IColor COLOR_BLACK(255, 0, 0, 0);
const IColor COLOR_WHITE(255, 255, 255, 255);

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

// A text style: size in design units, colour, the identifier of a loaded font, alignment both
// ways, and the colours of an in-place text field.
struct IText {
    static constexpr int kMaxFontID = 64;
    static constexpr float kDefaultSize = 14.f;

    float mSize = kDefaultSize;
    IColor mFGColor = COLOR_BLACK;
    char mFont[kMaxFontID] = {};
    EAlign mAlign = EAlign::Center;
    EVAlign mVAlign = EVAlign::Middle;
    IColor mTextEntryBGColor = COLOR_WHITE;
    IColor mTextEntryFGColor = COLOR_BLACK;
    float mAngle = 0.f;

    IText() = default;
    IText(float size, const IColor& color, const char* fontID = nullptr, EAlign align = EAlign::Center,
          EVAlign valign = EVAlign::Middle)
        : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign) {
        SetFont(fontID);
    }
    // Identifiers longer than the field are cut.
    void SetFont(const char* fontID) {
        mFont[0] = '\0';
        if (fontID) std::strncat(mFont, fontID, kMaxFontID - 1);
    }
};

// The buttons and keys held during a mouse event: left, right, shift, control (command), alt.
struct IMouseMod {
    bool L = false;
    bool R = false;
    bool S = false;
    bool C = false;
    bool A = false;

    IMouseMod() = default;
    IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
    // Shift or control asks controls for fine adjustment.
    bool Fine() const { return S || C; }
};

enum class ECursor { ARROW, HAND, SIZENWSE };

enum EMsgBoxType { kMB_OK, kMB_YESNO };
// Answers of a message box.
enum EMsgBoxResult { kOK = 1, kYES = 6, kNO = 7 };

enum class EFileAction { Open, Save };

}  // namespace igraphics
}  // namespace iplug
