/*
 * Builds the editor's controls from stock bitmap controls. The knob adds its parameter's display
 * text while hovered. The kick button reads its parameter from the delegate on every draw and
 * sends the opposite value on release. The utility buttons work out the previous or next program
 * and switch to it on press. The MIDI-learn switch passes its new state to the instrument's learn
 * or unlearn call, and a right click swaps the mode and its picture. The fader and corner resizer
 * only change the cursor and how they are drawn.
 */
#include "rz.controls.h"

#include "IGraphics.h"
#include "IPlugParameter.h"
#include "rz.layout.h"
#include "synth.h"
#include "wdlstring.h"

using namespace iplug::igraphics;

namespace {

// Frame numbers of the two-frame button bitmap: the first frame at rest, the second while pressed.
constexpr int kRestFrame = 1;
constexpr int kPressedFrame = 2;
// The learn and unlearn bitmaps are both loaded with two frames, off and on.
constexpr int kTwoFrames = 2;

constexpr float kKnobValueTextSize = 24.f;
// Opaque green, in the toolkit's alpha-first colour order.
const IColor kKnobValueColor(255, 64, 255, 64);

// The same yellow in both, with a lower alpha at rest than while hovered or dragged.
const IColor kCornerNormalColor(32, 255, 255, 0);
const IColor kCornerActiveColor(128, 255, 255, 0);
// The triangle starts this far up and left of the corner square and ends this far inside it.
constexpr float kTriangleReach = 32.f;
constexpr float kTriangleInset = 8.f;

const IBitmap& bitmapFor(bool on, const IBitmap& bitmapOn, const IBitmap& bitmapOff) {
    return on ? bitmapOn : bitmapOff;
}

}  // namespace

// ---- Knob ---------------------------------------------------------------------------------------

IWXKnobControl::IWXKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBKnobControl(x, y, bitmap, paramIdx, EDirection::Vertical, kGearing),
      mValueStyle(kKnobValueTextSize, kKnobValueColor, kEditorFont, EAlign::Center, EVAlign::Middle) {}

std::string IWXKnobControl::hoverText() const {
    const iplug::IParam* param = GetParam();
    // With no pointer over the knob or no parameter the text is empty, so Draw adds nothing.
    if (!GetMouseIsOver() || !param) return "";
    WDL_String text;
    param->GetDisplay(text);
    return text.Get();
}

void IWXKnobControl::Draw(IGraphics& g) {
    IBKnobControl::Draw(g);
    const std::string text = hoverText();
    // Centred over the whole knob, on top of its bitmap.
    if (!text.empty()) g.DrawText(mValueStyle, text.c_str(), GetRECT());
}

// ---- Kick button --------------------------------------------------------------------------------

IWXButtonKick::IWXButtonKick(float x, float y, int paramIdx, const IBitmap& bitmapOff, const IBitmap& bitmapOn)
    : IBButtonControl(x, y, bitmapOff, kNoParameter),
      mBitmapOff(bitmapOff),
      mBitmapOn(bitmapOn),
      mKickParamIdx(paramIdx) {}

bool IWXButtonKick::parameterIsOn() const {
    const IGEditorDelegate* delegate = GetDelegate();
    const iplug::IParam* param = delegate ? delegate->GetParam(mKickParamIdx) : nullptr;
    return param && param->Value() >= kOnThreshold;
}

void IWXButtonKick::Draw(IGraphics& g) {
    // Records the state drawn, so followParameter can tell when the parameter has changed under
    // it.
    mDrawnOn = parameterIsOn();
    // The parameter picks the picture and the press state picks its frame.
    g.DrawBitmap(bitmapFor(mDrawnOn, mBitmapOn, mBitmapOff), GetRECT(), mPressed ? kPressedFrame : kRestFrame);
}

void IWXButtonKick::OnMouseDown(float x, float y, const IMouseMod& mod) {
    IBButtonControl::OnMouseDown(x, y, mod);
    mPressed = true;
}

void IWXButtonKick::OnMouseUp(float, float, const IMouseMod&) {
    mPressed = false;
    // Sends the opposite of the current state: a value of 0.7 counts as on, so 0.0 is sent.
    // Nothing is sent when the delegate has no such parameter.
    if (IGEditorDelegate* delegate = GetDelegate(); delegate && delegate->GetParam(mKickParamIdx))
        delegate->SendParameterValueFromUI(mKickParamIdx, parameterIsOn() ? 0.0 : 1.0);
    // Redraws with the rest frame after the release.
    SetDirty(false);
}

void IWXButtonKick::followParameter() {
    // Redraws only on a mismatch, so idle ticks with no change cost nothing.
    if (parameterIsOn() != mDrawnOn) SetDirty(false);
}

// ---- Previous and next program ------------------------------------------------------------------

IWXUtilityKick::IWXUtilityKick(float x, float y, int utilityId, const IBitmap& bitmap)
    : IButtonControlBase(IRECT(), kNoParameter), IBitmapBase(bitmap), mUtilityId(utilityId) {
    // Sizes the control to one frame of the bitmap, placed at x and y.
    SetRECT(FrameRect(x, y));
}

// Stays null when the delegate is not a Synth; presses then do nothing but the stock button
// behaviour.
void IWXUtilityKick::OnInit() { mSynth = dynamic_cast<Synth*>(GetDelegate()); }

void IWXUtilityKick::Draw(IGraphics& g) { DrawBitmapFrame(g, GetRECT(), GetValue()); }

int IWXUtilityKick::targetProgram(int utilityId, int current, int count) {
    // With 8 programs: previous from 0 gives 7, next from 7 gives 0, and an out-of-range current
    // such as 9 or -1 gives 7 for previous and 0 for next. With no programs it gives -1.
    if (count < 1) return -1;
    const int last = count - 1;
    switch (utilityId) {
        case kPreviousProgram:
            return current <= 0 || current > last ? last : current - 1;
        case kNextProgram:
            return current >= last || current < 0 ? 0 : current + 1;
        default:
            return -1;
    }
}

void IWXUtilityKick::OnMouseDown(float x, float y, const IMouseMod& mod) {
    IButtonControlBase::OnMouseDown(x, y, mod);
    if (!mSynth) return;
    const int program = targetProgram(mUtilityId, mSynth->GetCurrentPresetIdx(), mSynth->NPresets());
    // The program changes on press; a -1 from targetProgram changes nothing.
    if (program >= 0) mSynth->changePreset(program);
}

void IWXUtilityKick::OnMouseUp(float, float, const IMouseMod&) {
    // Resetting the value makes Draw show the unpressed frame again.
    SetValue(0.0);
    SetDirty(false);
}

// ---- Fader --------------------------------------------------------------------------------------

IWXFaderVControl::IWXFaderVControl(float x, float y, const IBitmap& handle, int paramIdx)
    : IBSliderControl(x, y, kTrackLength, handle, paramIdx, EDirection::Vertical, IBSliderControl::kDefaultGearing) {
    // With the pointer shown the handle follows it directly: no gearing, no fine mode.
    SetHideCursorOnDrag(false);
}

void IWXFaderVControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
    IBSliderControl::OnMouseOver(x, y, mod);
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::HAND);
}

void IWXFaderVControl::OnMouseOut() {
    IBSliderControl::OnMouseOut();
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::ARROW);
}

// ---- Corner resizer -----------------------------------------------------------------------------

IWXCornerResizer::IWXCornerResizer(const IRECT& windowBounds, float cornerSize)
    : ICornerResizerControl(windowBounds, cornerSize),
      mTriangle(GetRECT().GetPadded(-kTriangleReach, -kTriangleReach, -kTriangleInset, -kTriangleInset)) {}

void IWXCornerResizer::Draw(IGraphics& g) {
    // Brighter while the pointer is over it or a drag is in progress.
    const IColor& color = GetMouseIsOver() || IsDragging() ? kCornerActiveColor : kCornerNormalColor;
    // Vertices bottom-left, top-right and bottom-right give a triangle with its right angle in the
    // bottom-right corner.
    g.FillTriangle(color, mTriangle.L, mTriangle.B, mTriangle.R, mTriangle.T, mTriangle.R, mTriangle.B);
}

// ---- MIDI-learn switch --------------------------------------------------------------------------

IWXSwitchMidiLearn::IWXSwitchMidiLearn(float x, float y, const IBitmap& learnBitmap)
    : IBSwitchControl(x, y, learnBitmap, kNoParameter) {}

void IWXSwitchMidiLearn::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (mod.L) {
        IBSwitchControl::OnMouseDown(x, y, mod);
        Synth* synth = dynamic_cast<Synth*>(GetDelegate());
        if (!synth) return;
        // Read after the base class has toggled the switch, so this is the state just clicked
        // into.
        const bool on = GetValue() > 0.0;
        if (mLearnMode)
            synth->doMidiLearn(on);
        else
            synth->doMidiUnlearn(on);
    } else if (mod.R && GetValue() == 0.0) {
        // Runs only while the switch is off, so the mode never changes while learning or
        // unlearning is armed.
        toggleMode();
    }
}

void IWXSwitchMidiLearn::toggleMode() {
    mLearnMode = !mLearnMode;
    if (IGraphics* ui = GetUI()) {
        const layout::Bitmap picture = mLearnMode ? layout::Bitmap::Learn : layout::Bitmap::Unlearn;
        // Loads the picture for the new mode; without an editor only the mode flag changes.
        SetBitmap(ui->LoadBitmap(layout::bitmapInfo(picture).file, kTwoFrames));
    }
    SetDirty(false);
}
