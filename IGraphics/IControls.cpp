/*
 * Implements the stock controls by joining IControl's events to IControlMath. Each press, drag or
 * wheel turn computes a normalised value and hands it to SetValueFromUserInput, which redraws the
 * control and sends the value. Bitmap controls size themselves to one frame of their bitmap and
 * draw the frame that FrameForValue picks. Knobs and sliders with a hidden pointer keep an
 * unrounded drag value from press to release and snap only what they set. The corner resizer turns
 * event positions into window pixels and calls the context's Resize.
 */
#include "IControls.h"

#include <cmath>

#include "IControlMath.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {
namespace {

// The corner's fill at rest; the second colour is used while it is hovered or dragged.
const IColor kCornerColor(96, 128, 128, 128);
const IColor kCornerActiveColor(192, 200, 200, 200);

}  // namespace

// ---- Bitmaps and text ---------------------------------------------------------------------------

void IBitmapBase::DrawBitmapFrame(IGraphics& g, const IRECT& bounds, double value) const {
    // FrameForValue counts frames from 1, so value 0 shows the first frame.
    g.DrawBitmap(mBitmap, bounds, FrameForValue(value, mBitmap.N()));
}

// One frame, not the whole vertical strip, so the control covers exactly what is drawn.
IRECT IBitmapBase::FrameRect(float x, float y) const {
    return IRECT::MakeXYWH(x, y, mBitmap.W(), mBitmap.FrameHeight());
}

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRECT(), paramIdx), IBitmapBase(bitmap) {
    // IControl is built before IBitmapBase, so the frame size is only known here; the context is
    // not set yet, so only the rectangle changes.
    SetRECT(FrameRect(x, y));
}

void IBitmapControl::Draw(IGraphics& g) { DrawBitmapFrame(g, GetRECT(), GetValue()); }

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& style, const IColor& background)
    : IControl(bounds), mStr(str ? str : ""), mText(style), mBackground(background) {}

void ITextControl::Draw(IGraphics& g) {
    // A background with zero alpha skips the fill.
    if (mBackground.A > 0) g.FillRect(mBackground, GetRECT());
    g.DrawText(mText, mStr.c_str(), GetRECT());
}

// A null string counts as empty, and setting the same text again does not redraw.
void ITextControl::SetStr(const char* str) {
    const std::string text = str ? str : "";
    if (text == mStr) return;
    mStr = text;
    SetDirty(false);
}

// ---- Buttons ------------------------------------------------------------------------------------

void IButtonControlBase::OnMouseDown(float, float, const IMouseMod&) { SetValueFromUserInput(1.0); }

// The press sends 1 and the release sends 0, each as a user edit, so a bound parameter sees both.
void IButtonControlBase::OnMouseUp(float, float, const IMouseMod&) { SetValueFromUserInput(0.0); }

IBButtonControl::IBButtonControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IButtonControlBase(IRECT(), paramIdx), IBitmapBase(bitmap) {
    SetRECT(FrameRect(x, y));
}

void IBButtonControl::Draw(IGraphics& g) { DrawBitmapFrame(g, GetRECT(), GetValue()); }

// ---- Knobs and sliders --------------------------------------------------------------------------

IValueControlBase::IValueControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing > 0.0 ? gearing : 1.0) {}

// Overrides the base forwarding to OnMouseDown: a double-click resets to the parameter's default,
// and unbound controls ignore it.
void IValueControlBase::OnMouseDblClick(float, float, const IMouseMod&) {
    if (const IParam* param = GetParam()) SetValueFromUserInput(param->GetDefault(true));
}

void IValueControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float delta) {
    // Zero or NaN deltas are ignored.
    if (delta == 0.f || std::isnan(delta)) return;
    const IParam* param = GetParam();
    // A stepped parameter moves one step per event, whatever the delta's size; a continuous one
    // moves by delta times the wheel step.
    if (param && (param->GetFlags() & IParam::kFlagStepped))
        SetValueFromUserInput(StepValue(*param, GetValue(), delta > 0.f ? 1 : -1));
    else
        SetValueFromUserInput(WheelValue(GetValue(), delta, mod.Fine()));
}

double IValueControlBase::DraggedValue(double value, float dX, float dY, float travel, const IMouseMod& mod) const {
    // Up and right both increase; DragValue takes downwards as positive.
    const float movement = mDirection == EDirection::Vertical ? dY : -dX;
    // Negating dX makes a rightward move count like an upward one: dX +10 becomes -10 downward,
    // which increases the value.
    return DragValue(value, movement, travel, mGearing, mod.Fine());
}

void IValueControlBase::HideCursor(bool hide) {
    // Acts only on a change, so calls to HideMouseCursor stay paired; an unattached control does
    // nothing.
    if (hide == mCursorHidden || !GetUI()) return;
    mCursorHidden = hide;
    GetUI()->HideMouseCursor(hide);
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&) {
    // The drag starts from the value shown.
    mDragValue = GetValue();
    if (GetHideCursorOnDrag()) HideCursor(true);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) { HideCursor(false); }

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
    const float travel = GetDirection() == EDirection::Vertical ? GetRECT().H() : GetRECT().W();
    // mDragValue keeps the raw sum. Ten small moves on a stepped parameter can add up to a step
    // even though each one alone would snap back.
    mDragValue = DraggedValue(mDragValue, dX, dY, travel, mod);
    SetValueFromUserInput(SnapToParamStep(GetParam(), mDragValue));
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(IRECT(), paramIdx, direction, gearing), IBitmapBase(bitmap) {
    SetRECT(FrameRect(x, y));
}

void IBKnobControl::Draw(IGraphics& g) { DrawBitmapFrame(g, GetRECT(), GetValue()); }

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRECT(), paramIdx), IBitmapBase(bitmap) {
    SetRECT(FrameRect(x, y));
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod& mod) {
    // Only a left press steps; the frame count of the bitmap sets the step size.
    if (mod.L) SetValueFromUserInput(NextSwitchValue(GetValue(), GetBitmap().N()));
}

void IBSwitchControl::Draw(IGraphics& g) { DrawBitmapFrame(g, GetRECT(), GetValue()); }

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing,
                                       float handleSize)
    : IValueControlBase(bounds, paramIdx, direction, gearing), mHandleSize(handleSize > 0.f ? handleSize : 0.f) {}

float ISliderControlBase::TrackLength() const {
    const float length = GetDirection() == EDirection::Vertical ? GetRECT().H() : GetRECT().W();
    // The handle's own size is taken off, so the handle stays inside the rectangle at both ends.
    return length - mHandleSize;
}

IRECT ISliderControlBase::HandleRect(double value) const {
    const IRECT& r = GetRECT();
    const float offset = static_cast<float>(value) * TrackLength();
    // Value 0 sits at the bottom. Example: T 0, B 100, handle 20, value 0.5 gives a track of 80,
    // an offset of 40 and a handle from 40 to 60.
    if (GetDirection() == EDirection::Vertical) return IRECT(r.L, r.B - mHandleSize - offset, r.R, r.B - offset);
    return IRECT(r.L + offset, r.T, r.L + offset + mHandleSize, r.B);
}

void ISliderControlBase::SetValueAtPointer(float x, float y) {
    const IRECT& r = GetRECT();
    // The ends are inset by half a handle. With T 0, B 100 and handle 20, pointer y 50 maps
    // between 90 and 10, giving 0.5.
    const float half = mHandleSize / 2.f;
    // The handle's centre goes under the pointer: bottom (or left) end 0, top (or right) end 1.
    const double value = GetDirection() == EDirection::Vertical ? SliderValueAtPosition(y, r.B - half, r.T + half)
                                                                : SliderValueAtPosition(x, r.L + half, r.R - half);
    SetValueFromUserInput(SnapToParamStep(GetParam(), value));
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod&) {
    mDragValue = GetValue();
    // With a hidden pointer the press only records the start; otherwise the handle jumps to the
    // pointer at once.
    if (GetHideCursorOnDrag())
        HideCursor(true);
    else
        SetValueAtPointer(x, y);
}

void ISliderControlBase::OnMouseUp(float, float, const IMouseMod&) { HideCursor(false); }

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
    if (!GetHideCursorOnDrag()) {
        SetValueAtPointer(x, y);
        return;
    }
    // Like a knob, but a full track length times the gearing sweeps the range.
    mDragValue = DraggedValue(mDragValue, dX, dY, TrackLength(), mod);
    SetValueFromUserInput(SnapToParamStep(GetParam(), mDragValue));
}

namespace {

IRECT SliderBounds(float x, float y, float trackLength, const IBitmap& handle, EDirection direction) {
    // The handle's size along the direction is passed as the handle size, so trackLength includes
    // the handle.
    return direction == EDirection::Vertical ? IRECT::MakeXYWH(x, y, handle.W(), trackLength)
                                             : IRECT::MakeXYWH(x, y, trackLength, handle.FrameHeight());
}

}  // namespace

IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handle, int paramIdx,
                                 EDirection direction, double gearing)
    : ISliderControlBase(SliderBounds(x, y, trackLength, handle, direction), paramIdx, direction, gearing,
                         direction == EDirection::Vertical ? handle.FrameHeight() : handle.W()),
      IBitmapBase(handle) {}

// Always draws frame 1, at the handle's place for the current value.
void IBSliderControl::Draw(IGraphics& g) { g.DrawBitmap(GetBitmap(), HandleRect(GetValue()), 1); }

// ---- Corner resizer -----------------------------------------------------------------------------

IRECT ICornerResizerControl::CornerOf(const IRECT& windowBounds, float cornerSize) {
    return IRECT(windowBounds.R - cornerSize, windowBounds.B - cornerSize, windowBounds.R, windowBounds.B)
        .GetPadded(-1.f);
}

ICornerResizerControl::ICornerResizerControl(const IRECT& windowBounds, float cornerSize)
    : IControl(CornerOf(windowBounds, cornerSize)), mCornerSize(cornerSize) {}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&) {
    IGraphics* ui = GetUI();
    if (!ui) return;
    mDragging = true;
    mStartScale = ui->GetDrawScale();
    // Positions arrive in design units; multiplying by the total scale gives window pixels, which
    // stay comparable as the scale changes during the drag.
    mStartX = x * ui->GetTotalScale();
    mStartY = y * ui->GetTotalScale();
    SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&) {
    mDragging = false;
    SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
    IGraphics* ui = GetUI();
    if (!ui || !mDragging) return;
    // Events arrive in design units of the scale in force now; the drag is followed in window pixels.
    const float windowX = x * ui->GetTotalScale();
    const float windowY = y * ui->GetTotalScale();
    if (ui->GetResizerMode() == EUIResizerMode::Scale) {
        // In scale mode the design size stays and only the draw scale follows the corner.
        ui->Resize(ui->Width(), ui->Height(), CornerDragScale(mStartScale, mStartX, mStartY, windowX, windowY));
        return;
    }
    const float scale = ui->GetTotalScale();
    // Otherwise the draw scale stays and the pointer's position, truncated, becomes the new design
    // width and height; the corner then moves to the new bottom-right.
    ui->Resize(static_cast<int>(windowX / scale), static_cast<int>(windowY / scale), ui->GetDrawScale());
    SetRECT(CornerOf(IRECT(0.f, 0.f, static_cast<float>(ui->Width()), static_cast<float>(ui->Height())), mCornerSize));
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&) {
    // Keeps the design size and returns the draw scale to 1.
    if (GetUI()) GetUI()->Resize(GetUI()->Width(), GetUI()->Height(), 1.f);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
    // The base call keeps the hover flag and redraw; only the cursor shape is added here.
    IControl::OnMouseOver(x, y, mod);
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::SIZENWSE);
}

void ICornerResizerControl::OnMouseOut() {
    IControl::OnMouseOut();
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::ARROW);
}

void ICornerResizerControl::Draw(IGraphics& g) {
    const IRECT& r = GetRECT();
    // The vertices are the bottom-left, top-right and bottom-right corners, which fill the
    // lower-right half of the square.
    g.FillTriangle(GetMouseIsOver() || mDragging ? kCornerActiveColor : kCornerColor, r.L, r.B, r.R, r.T, r.R, r.B);
}

}  // namespace igraphics
}  // namespace iplug
