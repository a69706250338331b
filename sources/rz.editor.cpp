// The instrument's editor: how its drawing context is made, the layout that places every control
// of the layout table on the background, and the idle work that keeps the open editor current.

#include "rz.h"

#include <cstdio>
#include <string>

#include "IGraphics.h"
#include "rz.controls.h"
#include "rz.layout.h"
#include "rz.optionmenu.h"
#include "rz.presetmenu.h"
#include "rz.sizemenu.h"

using namespace iplug::igraphics;

namespace {

// The drawing context starts at half the design size; the layout then sizes it.
constexpr int kInitialWidth = layout::kWidth / 2;
constexpr int kInitialHeight = layout::kHeight / 2;
constexpr int kFramesPerSecond = 60;
constexpr float kInitialScale = 1.f;

constexpr float kMinScale = 0.25f;
constexpr float kMaxScale = 2.f;

constexpr float kVersionTextSize = 24.f;
const IColor kVersionColor(255, 240, 220, 200);

using Bitmaps = std::array<IBitmap, layout::kNumBitmaps>;

// In the order of the table, every one with its frame count.
Bitmaps loadBitmaps(IGraphics& g) {
    Bitmaps bitmaps;
    for (int i = 0; i < layout::kNumBitmaps; ++i)
        bitmaps[i] = g.LoadBitmap(layout::kBitmaps[i].file, layout::kBitmaps[i].frames);
    return bitmaps;
}

const IBitmap& bitmapOf(const Bitmaps& bitmaps, layout::Bitmap bitmap) { return bitmaps[static_cast<size_t>(bitmap)]; }

IRECT rectOf(const layout::Rect& r) {
    return IRECT(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                 static_cast<float>(r.bottom));
}

// "major.minor.patch" of a version encoded as major x 65536 + minor x 256 + patch.
std::string versionText(int version) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", version >> 16, (version >> 8) & 0xFF, version & 0xFF);
    return text;
}

}  // namespace

IGraphics* RZ::makeGraphics() {
    return MakeGraphics(*this, kInitialWidth, kInitialHeight, kFramesPerSecond, kInitialScale);
}

void RZ::createGraphics() {
    mLayoutFunc = [this](IGraphics* g) {
        if (g) layoutEditor(*g);
    };
}

void RZ::layoutEditor(IGraphics& g) {
    const Bitmaps bitmaps = loadBitmaps(g);
    g.LoadFont(kEditorFont, kEditorFont);
    g.EnableMouseOver(true);
    g.EnableTooltips(true);
    g.EnableMultiTouch(true);
    for (const layout::Control& c : layout::kControls) attachControl(g, c, bitmaps);
}

void RZ::attachControl(IGraphics& g, const layout::Control& c, const Bitmaps& bitmaps) {
    const float x = static_cast<float>(c.bounds.left);
    const float y = static_cast<float>(c.bounds.top);
    const IBitmap& bitmap = bitmapOf(bitmaps, c.bitmap);
    switch (c.kind) {
        case layout::ControlClass::Background:
            g.AttachControl(new IBitmapControl(x, y, bitmap, c.param));
            break;
        case layout::ControlClass::IWXSizeContextControl:
            g.AttachControl(new IWXSizeContextControl(rectOf(c.bounds), c.param));
            // Sized only now, so that the size control covers the design area whatever the scale.
            g.SetScaleConstraints(kMinScale, kMaxScale);
            g.Resize(layout::kWidth, layout::kHeight, windowScale());
            break;
        case layout::ControlClass::IWXCornerResizer:
            g.AttachCornerResizer(
                new IWXCornerResizer(IRECT(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height())),
                                     static_cast<float>(layout::kCornerSize)),
                EUIResizerMode::Scale);
            break;
        case layout::ControlClass::IWXPresetMenu:
            g.AttachControl(new IWXPresetMenu(rectOf(layout::kProgramNumber), rectOf(layout::kProgramName)));
            break;
        case layout::ControlClass::IWXUtilityKick:
            g.AttachControl(new IWXUtilityKick(x, y, c.param, bitmap));
            break;
        case layout::ControlClass::IWXOptionMenu:
            g.AttachControl(new IWXOptionMenu(rectOf(c.bounds)));
            break;
        case layout::ControlClass::ITextControl:
            g.AttachControl(
                new ITextControl(rectOf(c.bounds), versionText(GetPluginVersion(false)).c_str(),
                                 IText(kVersionTextSize, kVersionColor, kEditorFont, EAlign::Far, EVAlign::Middle)));
            break;
        case layout::ControlClass::IWXSwitchMidiLearn:
            // A new editor starts with learning off and in learn mode; a turn-off asked for by a
            // learn that ended while no editor was open is no longer wanted.
            doMidiLearn(false);
            takeLearnSwitchOff();
            g.AttachControl(new IWXSwitchMidiLearn(x, y, bitmap), c.tag);
            break;
        case layout::ControlClass::IWXButtonKick:
            g.AttachControl(new IWXButtonKick(x, y, c.param, bitmap, bitmapOf(bitmaps, c.onBitmap)));
            break;
        case layout::ControlClass::IWXKnobControl:
            g.AttachControl(new IWXKnobControl(x, y, bitmap, c.param));
            break;
        case layout::ControlClass::IBitmapControl:
            g.AttachControl(new IBitmapControl(x, y, bitmap, c.param), c.tag);
            break;
        case layout::ControlClass::IWXFaderVControl:
            g.AttachControl(new IWXFaderVControl(x, y, bitmap, c.param));
            break;
        case layout::ControlClass::IWXSwitchControl:
            g.AttachControl(new IWXSwitchControl(x, y, bitmap, c.param));
            break;
    }
}

void RZ::OnIdle() {
    IGraphics* ui = GetUI();
    if (!ui || !ui->WindowIsOpen()) return;
    showIndicatorLamps(*ui);
    if (takeLearnSwitchOff()) {
        if (IControl* learnSwitch = ui->GetControlWithTag(layout::kLearnSwitchTag)) {
            learnSwitch->SetValue(0.0);
            learnSwitch->SetDirty(false);
        }
    }
    // Controls that the toolkit does not move on a change from elsewhere redraw themselves here.
    for (int i = 0; i < ui->NControls(); ++i) {
        IControl* control = ui->GetControl(i);
        if (auto* kick = dynamic_cast<IWXButtonKick*>(control))
            kick->followParameter();
        else if (auto* display = dynamic_cast<IWXPresetMenu*>(control))
            display->followProgram();
    }
}

void RZ::showIndicatorLamps(IGraphics& ui) {
    IControl* lampA = ui.GetControlWithTag(layout::kTuneALampTag);
    IControl* lampB = ui.GetControlWithTag(layout::kTuneBLampTag);
    if (!lampA || !lampB) return;
    // The lamp goes dark for the part of each counter cycle that the tune's duty takes.
    lampA->Hide(indicatorCounterA < indicatorDutyA);
    lampB->Hide(indicatorCounterB < indicatorDutyB);
}
