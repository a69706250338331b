#pragma once
// The instrument's own controls: each is a stock control of the drawing toolkit with the little
// that this editor changes. They read the instrument when they draw and report the user's actions
// through the editor delegate; none keeps a pointer that outlives the editor.

#include <string>

#include "IControls.h"

class Synth;

// Every text of the editor is drawn in this font, registered under its own file name.
constexpr const char* kEditorFont = "Roboto-Regular.ttf";

// A bitmap knob that shows its parameter's value as text while the pointer is over it.
class IWXKnobControl : public iplug::igraphics::IBKnobControl {
public:
    static constexpr double kGearing = 4.0;

    IWXKnobControl(float x, float y, const iplug::igraphics::IBitmap& bitmap, int paramIdx);
    ~IWXKnobControl() override = default;

    void Draw(iplug::igraphics::IGraphics& g) override;

    // The parameter's display text while the pointer is over the knob, else empty.
    std::string hoverText() const;

private:
    iplug::igraphics::IText mValueStyle;
};

// A two-picture button that toggles an on/off parameter on release. It is bound to no parameter in
// the toolkit, so a press is no edit gesture: the release sends one value, without begin or end.
class IWXButtonKick : public iplug::igraphics::IBButtonControl {
public:
    IWXButtonKick(float x, float y, int paramIdx, const iplug::igraphics::IBitmap& bitmapOff,
                  const iplug::igraphics::IBitmap& bitmapOn);
    ~IWXButtonKick() override = default;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void Draw(iplug::igraphics::IGraphics& g) override;

    // The toolkit does not tell an unbound control of the host's changes: called on the editor's
    // idle tick, this redraws the button when its parameter no longer matches the picture shown.
    void followParameter();

    int kickParamIdx() const { return mKickParamIdx; }

private:
    // Values from one half up count as on.
    static constexpr double kOnThreshold = 0.5;
    // The parameter's state as the instrument holds it now; false when it has no such parameter.
    bool parameterIsOn() const;

    iplug::igraphics::IBitmap mBitmapOff;
    iplug::igraphics::IBitmap mBitmapOn;
    int mKickParamIdx;
    bool mPressed = false;
    bool mDrawnOn = false;
};

// The previous-program and next-program buttons beside the program display.
class IWXUtilityKick : public iplug::igraphics::IButtonControlBase, public iplug::igraphics::IBitmapBase {
public:
    static constexpr int kPreviousProgram = -56;
    static constexpr int kNextProgram = -57;

    IWXUtilityKick(float x, float y, int utilityId, const iplug::igraphics::IBitmap& bitmap);
    ~IWXUtilityKick() override = default;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnInit() override;
    void Draw(iplug::igraphics::IGraphics& g) override;

    // The program a press selects from `current` among `count` programs; -1 when the button selects
    // none. Previous wraps from the first to the last program, next from the last to the first.
    static int targetProgram(int utilityId, int current, int count);

private:
    Synth* mSynth = nullptr;
    int mUtilityId;
};

// The register and function switches: the stock bitmap switch, unchanged.
class IWXSwitchControl : public iplug::igraphics::IBSwitchControl {
public:
    using IBSwitchControl::IBSwitchControl;
    ~IWXSwitchControl() override = default;
};

// A volume fader whose handle jumps under the pointer, with the pointing hand over it.
class IWXFaderVControl : public iplug::igraphics::IBSliderControl {
public:
    static constexpr float kTrackLength = 184.f;

    IWXFaderVControl(float x, float y, const iplug::igraphics::IBitmap& handle, int paramIdx);
    ~IWXFaderVControl() override = default;

    void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnMouseOut() override;
};

// The corner triangle that scales the window; it fills more of the triangle than its own square,
// and the toolkit's clip keeps the part inside the square.
class IWXCornerResizer : public iplug::igraphics::ICornerResizerControl {
public:
    IWXCornerResizer(const iplug::igraphics::IRECT& windowBounds, float cornerSize);
    ~IWXCornerResizer() override = default;

    void Draw(iplug::igraphics::IGraphics& g) override;

    const iplug::igraphics::IRECT& triangleRect() const { return mTriangle; }

private:
    iplug::igraphics::IRECT mTriangle;
};

// The MIDI-learn switch. A left click arms or disarms learning (or unlearning, in unlearn mode); a
// right click while it is off changes the mode and its picture.
class IWXSwitchMidiLearn : public iplug::igraphics::IBSwitchControl {
public:
    IWXSwitchMidiLearn(float x, float y, const iplug::igraphics::IBitmap& learnBitmap);
    ~IWXSwitchMidiLearn() override = default;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;

    bool isLearnMode() const { return mLearnMode; }

private:
    void toggleMode();

    bool mLearnMode = true;
};
