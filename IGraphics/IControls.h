#pragma once
// The stock controls: bitmap and text displays, push buttons, knobs, switches, sliders and the
// window's corner resizer. Their arithmetic lives in IControlMath; here it meets the mouse.

#include <string>

#include "IBitmap.h"
#include "IControl.h"

namespace iplug {
namespace igraphics {

enum class EDirection { Vertical, Horizontal };

// Holds a bitmap and draws the frame that shows a value.
class IBitmapBase {
public:
    explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
    virtual ~IBitmapBase() = default;

    const IBitmap& GetBitmap() const { return mBitmap; }
    void SetBitmap(const IBitmap& bitmap) { mBitmap = bitmap; }
    // The frame for the value, centred in bounds.
    void DrawBitmapFrame(IGraphics& g, const IRECT& bounds, double value) const;
    // One frame of the bitmap with its top-left corner at (x, y).
    IRECT FrameRect(float x, float y) const;

private:
    IBitmap mBitmap;
};

// A picture; bound to a parameter it shows the frame for the parameter's value.
class IBitmapControl : public IControl, public IBitmapBase {
public:
    IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
    void Draw(IGraphics& g) override;
};

// A text in a style, over an optional background colour.
class ITextControl : public IControl {
public:
    ITextControl(const IRECT& bounds, const char* str, const IText& style,
                 const IColor& background = COLOR_TRANSPARENT);
    void Draw(IGraphics& g) override;

    void SetStr(const char* str);
    const char* GetStr() const { return mStr.c_str(); }
    const IText& GetText() const { return mText; }

private:
    std::string mStr;
    IText mText;
    IColor mBackground;
};

// A push button: value 1 while pressed, 0 once released.
class IButtonControlBase : public IControl {
public:
    explicit IButtonControlBase(const IRECT& bounds, int paramIdx = kNoParameter) : IControl(bounds, paramIdx) {}
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
};

// A push button drawn with a two-frame bitmap: frame 1 at rest, frame 2 pressed.
class IBButtonControl : public IButtonControlBase, public IBitmapBase {
public:
    IBButtonControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
    void Draw(IGraphics& g) override;
};

// Shared by knobs and sliders: the parameter's default on double-click, wheel steps, and the
// pointer hidden during drags.
class IValueControlBase : public IControl {
public:
    IValueControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing);
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;

    EDirection GetDirection() const { return mDirection; }
    double GetGearing() const { return mGearing; }
    bool GetHideCursorOnDrag() const { return mHideCursorOnDrag; }
    void SetHideCursorOnDrag(bool hide) { mHideCursorOnDrag = hide; }

protected:
    // The drag value moved by a pointer movement over a travel of the given length.
    double DraggedValue(double value, float dX, float dY, float travel, const IMouseMod& mod) const;
    void HideCursor(bool hide);

private:
    EDirection mDirection;
    double mGearing;
    bool mHideCursorOnDrag = true;
    bool mCursorHidden = false;
};

// A knob: dragging by gearing times its height sweeps the range (ten times that for fine moves).
class IKnobControlBase : public IValueControlBase {
public:
    static constexpr double kDefaultGearing = 4.0;

    IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = kDefaultGearing)
        : IValueControlBase(bounds, paramIdx, direction, gearing) {}
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;

private:
    // Unrounded, so that small movements add up on a stepped parameter.
    double mDragValue = 0.0;
};

class IBKnobControl : public IKnobControlBase, public IBitmapBase {
public:
    IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                  EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);
    void Draw(IGraphics& g) override;
};

// Each left press steps to the next frame and wraps back to the first after the last.
class IBSwitchControl : public IControl, public IBitmapBase {
public:
    IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void Draw(IGraphics& g) override;
};

// A slider whose handle travels along its rectangle. With the pointer hidden it is dragged like a
// knob over its track; with the pointer shown, the handle jumps under the pointer.
class ISliderControlBase : public IValueControlBase {
public:
    ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing, float handleSize);
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;

    // The rectangle the handle occupies at a value.
    IRECT HandleRect(double value) const;

private:
    // The length over which the handle's centre travels.
    float TrackLength() const;
    void SetValueAtPointer(float x, float y);

    float mHandleSize;
    double mDragValue = 0.0;
};

class IBSliderControl : public ISliderControlBase, public IBitmapBase {
public:
    static constexpr double kDefaultGearing = 1.0;

    // The track runs trackLength units from (x, y) in the direction; the handle bitmap sets its width.
    IBSliderControl(float x, float y, float trackLength, const IBitmap& handle, int paramIdx = kNoParameter,
                    EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);
    void Draw(IGraphics& g) override;
};

// The square in the window's bottom-right corner that resizes it: dragging scales the window (or
// changes its design size), a double-click returns to scale 1.
class ICornerResizerControl : public IControl {
public:
    // The square of cornerSize in the bottom-right corner of the window's rectangle, shrunk by one
    // unit on every side.
    ICornerResizerControl(const IRECT& windowBounds, float cornerSize);

    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void Draw(IGraphics& g) override;

    bool IsDragging() const { return mDragging; }

private:
    static IRECT CornerOf(const IRECT& windowBounds, float cornerSize);

    float mCornerSize;
    bool mDragging = false;
    float mStartScale = 1.f;
    float mStartX = 0.f;
    float mStartY = 0.f;
};

}  // namespace igraphics
}  // namespace iplug
