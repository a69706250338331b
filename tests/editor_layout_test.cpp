// The editor as the layout builds it: every control of the layout table in its place with its class,
// parameter and tag, the window at the remembered scale, the learn state cleared, the lamps driven
// by the engine's tuning counters, and a reopened editor showing the instrument as it is.

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "editor_layout_fixture.h"
#include "rz.controls.h"
#include "rz.layout.h"
#include "rz.optionmenu.h"
#include "rz.presetmenu.h"
#include "rz.sizemenu.h"

namespace {

using namespace rztest;
using layout::ControlClass;

// Maps each layout class to a dynamic_cast test. Background and IBitmapControl rows share one
// test, so a background row passes for any IBitmapControl-derived control. A value not listed
// falls out of the switch and fails.
bool hasClass(const IControl& c, ControlClass kind) {
    switch (kind) {
        case ControlClass::Background:
        case ControlClass::IBitmapControl:
            return dynamic_cast<const IBitmapControl*>(&c) != nullptr;
        case ControlClass::IWXSizeContextControl:
            return dynamic_cast<const IWXSizeContextControl*>(&c) != nullptr;
        case ControlClass::IWXCornerResizer:
            return dynamic_cast<const IWXCornerResizer*>(&c) != nullptr;
        case ControlClass::IWXPresetMenu:
            return dynamic_cast<const IWXPresetMenu*>(&c) != nullptr;
        case ControlClass::IWXUtilityKick:
            return dynamic_cast<const IWXUtilityKick*>(&c) != nullptr;
        case ControlClass::IWXOptionMenu:
            return dynamic_cast<const IWXOptionMenu*>(&c) != nullptr;
        case ControlClass::ITextControl:
            return dynamic_cast<const ITextControl*>(&c) != nullptr;
        case ControlClass::IWXSwitchMidiLearn:
            return dynamic_cast<const IWXSwitchMidiLearn*>(&c) != nullptr;
        case ControlClass::IWXButtonKick:
            return dynamic_cast<const IWXButtonKick*>(&c) != nullptr;
        case ControlClass::IWXKnobControl:
            return dynamic_cast<const IWXKnobControl*>(&c) != nullptr;
        case ControlClass::IWXFaderVControl:
            return dynamic_cast<const IWXFaderVControl*>(&c) != nullptr;
        case ControlClass::IWXSwitchControl:
            return dynamic_cast<const IWXSwitchControl*>(&c) != nullptr;
    }
    return false;
}

// Converts the table's integer bounds to float so that GetRECT can be compared by exact equality.
// Integers of layout size convert to float without loss.
IRECT rectOf(const layout::Rect& r) {
    return IRECT(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                 static_cast<float>(r.bottom));
}

TEST(EditorLayout, AttachesEveryControlOfTheTableInOrderWithItsPlaceParameterAndTag) {
    OpenEditor editor;
    IGraphics& ui = editor.ui();
    // The corner resizer is held apart from the attached controls, above all of them.
    ASSERT_EQ(ui.NControls() + 1, layout::kNumControls);
    ASSERT_NE(ui.GetCornerResizer(), nullptr);

    std::map<int, int> controlsOfParameter;
    int attached = 0;
    // The attached index advances only on non-resizer rows, so the table's order must match the
    // attach order with the resizer row skipped.
    for (const layout::Control& row : layout::kControls) {
        SCOPED_TRACE("row " + std::to_string(row.row));
        const IControl* c =
            row.kind == ControlClass::IWXCornerResizer ? ui.GetCornerResizer() : ui.GetControl(attached++);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(hasClass(*c, row.kind));
        EXPECT_EQ(c->GetRECT(), rectOf(row.bounds));
        EXPECT_EQ(c->GetTag(), row.tag);
        // Kick buttons stay unbound but still count toward the parameter they kick, so each
        // parameter is counted through either a binding or a kick.
        if (const auto* kick = dynamic_cast<const IWXButtonKick*>(c)) {
            EXPECT_FALSE(c->IsBound());
            ++controlsOfParameter[kick->kickParamIdx()];
        } else if (row.param >= 0) {
            EXPECT_EQ(c->GetParamIdx(), row.param);
            ++controlsOfParameter[c->GetParamIdx()];
        } else {
            EXPECT_FALSE(c->IsBound());
        }
    }
    // As many distinct parameter indices must be reached as the instrument has parameters, and
    // each must be reached by exactly one control.
    ASSERT_EQ(static_cast<int>(controlsOfParameter.size()), editor.rz.NParams());
    for (const auto& [param, count] : controlsOfParameter) EXPECT_EQ(count, 1) << "parameter " << param;

    const auto* corner = dynamic_cast<const IWXCornerResizer*>(ui.GetCornerResizer());
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->triangleRect(), rectOf(layout::kCornerTriangle));
    EXPECT_EQ(ui.GetResizerMode(), EUIResizerMode::Scale);

    // The version text is found by its top-left corner in design units, not by tag.
    const auto* version = dynamic_cast<const ITextControl*>(editor.controlAt(448, 40));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->GetStr(), "1.0.2");
    EXPECT_EQ(version->GetText().mAlign, EAlign::Far);
    EXPECT_TRUE(ui.MouseOverEnabled());
    EXPECT_TRUE(ui.TooltipsEnabled());
}

TEST(EditorLayout, EveryPictureOfTheTableLoadsWithItsFrames) {
    OpenEditor editor;
    for (const layout::BitmapInfo& info : layout::kBitmaps) {
        SCOPED_TRACE(info.file);
        const IBitmap bitmap = editor.ui().LoadBitmap(info.file, info.frames);
        ASSERT_TRUE(bitmap.IsValid());
        EXPECT_EQ(bitmap.W(), info.width);
        EXPECT_EQ(bitmap.FrameHeight(), info.height);
    }
}

TEST(EditorLayout, TheWindowTakesTheRememberedScaleWithinTheLimits) {
    struct Case {
        float remembered;
        float drawn;
        int width, height;
    };
    // The window is the design size of 1360 by 992 times the drawn scale, truncated. For example,
    // 1360 × 0.70710677 ≈ 961.7 gives 961, and 992 × 0.70710677 ≈ 701.4 gives 701. A remembered 3
    // is drawn at the maximum of 2 (2720 by 1984), and 0.1 at the minimum of 0.25 (340 by 248).
    const Case kCases[] = {
        {0.5f, 0.5f, 680, 496}, {1.f, 1.f, 1360, 992},   {0.70710677f, 0.70710677f, 961, 701},
        {3.f, 2.f, 2720, 1984}, {0.1f, 0.25f, 340, 248},
    };
    OpenEditor editor;
    EXPECT_EQ(editor.ui().GetMinScale(), 0.25f);
    EXPECT_EQ(editor.ui().GetMaxScale(), 2.f);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.remembered);
        // The scale is set while closed, so the reopened layout reads it.
        editor.close();
        editor.rz.resizeUI(c.remembered);
        editor.open();
        EXPECT_EQ(editor.ui().Width(), 1360);
        EXPECT_EQ(editor.ui().Height(), 992);
        EXPECT_EQ(editor.ui().GetDrawScale(), c.drawn);
        EXPECT_EQ(editor.ui().WindowWidth(), c.width);
        EXPECT_EQ(editor.ui().WindowHeight(), c.height);
        // The remembered scale is kept as given even when the drawn scale was clamped.
        EXPECT_EQ(editor.rz.windowScale(), c.remembered);
    }
}

TEST(EditorLayout, OpeningClearsLearningAndTheLearnSwitchStartsOffInLearnMode) {
    OpenEditor editor;
    auto* learn = dynamic_cast<IWXSwitchMidiLearn*>(editor.ui().GetControlWithTag(layout::kLearnSwitchTag));
    ASSERT_NE(learn, nullptr);
    // The first click puts the switch in unlearn mode and the second arms it. The learning state
    // set here is what reopening must clear.
    editor.ui().click(1204, 38, true);  // unlearn mode
    editor.ui().click(1204, 38);        // armed
    ASSERT_TRUE(editor.rz.isLearning());
    editor.close();
    editor.open();
    learn = dynamic_cast<IWXSwitchMidiLearn*>(editor.ui().GetControlWithTag(layout::kLearnSwitchTag));
    ASSERT_NE(learn, nullptr);
    EXPECT_FALSE(editor.rz.isLearning());
    EXPECT_EQ(learn->GetValue(), 0.0);
    EXPECT_TRUE(learn->isLearnMode());
    // Learning armed anew learns, not unlearns: controller then parameter binds.
    editor.ui().click(1204, 38);
    editor.rz.setMidiLearnCC(74);
    editor.rz.setMidiLearnParam(kPercDecay);
    EXPECT_EQ(editor.rz.learnedParameter(74), kPercDecay);
}

// The lamps follow the engine's counters, which advance once per control tick of one millisecond.
TEST(EditorLayout, TuneLampsGoDarkForTheDutyOfTheirTune) {
    struct Case {
        int param;
        int lampTag;
        double tune;
        int darkTicks;  // of every 256
    };
    // Dark ticks follow |tune| × 128 of the 256: 0.5 gives 64, and ±1 gives 128.
    const Case kCases[] = {
        {kTuneA, layout::kTuneALampTag, 0.0, 0},    {kTuneA, layout::kTuneALampTag, 1.0, 128},
        {kTuneA, layout::kTuneALampTag, -1.0, 128}, {kTuneA, layout::kTuneALampTag, 0.5, 64},
        {kTuneB, layout::kTuneBLampTag, 0.0, 0},    {kTuneB, layout::kTuneBLampTag, 1.0, 128},
    };
    constexpr double kSampleRate = 48000.0;
    // At 48 kHz, 48 samples make one millisecond, so each block advances the counters by one tick.
    constexpr int kTick = 48;
    constexpr int kCycle = 256;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.param) + " at " + std::to_string(c.tune));
        // A fresh editor and instrument per case start the counters from zero.
        OpenEditor editor;
        Steinberg::Vst::ProcessSetup wanted{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, kTick, kSampleRate};
        Steinberg::Vst::ProcessSetup stored{};
        // Processing is set up and activated before any block is run.
        editor.rz.SetupProcessing(wanted, stored);
        editor.rz.OnActivate(true);
        editor.rz.GetParam(c.param)->Set(c.tune);
        // Setting the value alone does not reach the engine; OnParamChange passes it on.
        editor.rz.OnParamChange(c.param);
        IControl* lamp = editor.ui().GetControlWithTag(c.lampTag);
        ASSERT_NE(lamp, nullptr);
        std::vector<double> left(kTick), right(kTick);
        double* channels[2] = {left.data(), right.data()};
        int dark = 0;
        for (int tick = 0; tick < kCycle; ++tick) {
            // No inputs, with two output channels of one tick each.
            editor.rz.ProcessBlock(nullptr, channels, kTick);
            // Idle runs after each block, so the lamp reflects that tick's counters before it is
            // read.
            editor.rz.OnIdle();
            // A hidden lamp adds 1 to the dark count.
            dark += lamp->IsHidden();
        }
        EXPECT_EQ(dark, c.darkTicks);
    }
}

TEST(EditorLayout, AReopenedEditorShowsTheCurrentValuesAndProgram) {
    OpenEditor editor;
    // Changes are made both before and while the editor is closed. The reopened editor must show
    // the latest of each.
    editor.rz.changePreset(12);
    editor.rz.SetParameterValue(kVolumeBrass, 0.25);
    editor.close();
    editor.rz.SetParameterValue(kPanEnsemble, 0.75);
    editor.rz.changePreset(20);
    editor.rz.SetParameterValue(kVolumeOrgan, 0.125);
    editor.open();
    for (int i = 0; i < editor.ui().NControls(); ++i) {
        const IControl* c = editor.ui().GetControl(i);
        // Only bound controls are compared, since unbound ones have no parameter value.
        if (c->IsBound()) {
            EXPECT_DOUBLE_EQ(c->GetValue(), c->GetParam()->GetNormalized()) << c->GetParamIdx();
        }
    }
    // The control at this place must show the value set while closed.
    EXPECT_DOUBLE_EQ(editor.controlAt(744, 680)->GetValue(), 0.125);
    auto* display = dynamic_cast<IWXPresetMenu*>(editor.controlAt(604, 36));
    ASSERT_NE(display, nullptr);
    // The preset display's texts are read after a full offscreen draw. The surface is freed at
    // once because only the draw is needed.
    cairo_surface_t* picture = editor.ui().RenderOffscreen();
    ASSERT_NE(picture, nullptr);
    cairo_surface_destroy(picture);
    EXPECT_EQ(display->numberText(), "20");
    // The name is compared after the same shortening to 30 that the display applies.
    EXPECT_EQ(display->nameText(), IWXPresetMenu::displayText(editor.rz.GetPresetName(20), 30));
}

}  // namespace
