// The drawing context without a window: attaching and finding controls, hit order, sizes and scale
// limits, mouse routing into the stock controls, the edit gestures they send, and dirty tracking.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "IControls.h"
#include "Platform/EditorRunLoop.h"
#include "windowless_graphics.h"

using namespace rztest;
using iplug::IParam;

namespace {

// Mouse states passed to the context's handlers; the IMouseMod arguments are positional flags, and
// kNone leaves every one at its default.
const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);
const IMouseMod kLeftShift(true, false, true);
const IMouseMod kLeftControl(true, false, false, true);
const IMouseMod kNone;

// Parameter indices of the fixture's delegate; kNumParams sits last, so it equals the count the
// delegate is built with.
enum Param { kLevel, kOctave, kSwitch, kNumParams };

// Knob whose Draw does nothing, so the tests exercise only the base class's mouse gearing and
// value handling.
class TestKnob : public IKnobControlBase {
public:
    using IKnobControlBase::IKnobControlBase;
    void Draw(IGraphics&) override {}
};

class TestSlider : public ISliderControlBase {
public:
    // Vertical slider; its last argument is the 16-unit handle whose travel
    // SliderHandleFollowsThePointerWithinItsTrack measures against.
    TestSlider(const IRECT& r, int paramIdx) : ISliderControlBase(r, paramIdx, EDirection::Vertical, 1.0, 16.f) {}
    void Draw(IGraphics&) override {}
};

// A control that reports menu choices and entered text.
class Reporter : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    // Counts every report and keeps the chosen index; a null menu is stored as -100, which is how
    // a dismissed menu shows up in MenusAndTextEntryReportToTheirControl.
    void OnPopupMenuSelection(IPopupMenu* menu) override {
        ++menuReports;
        chosen = menu ? menu->GetChosenItemIdx() : -100;
    }
    // Assigning to a std::string copies the text, so it outlives the pointer it was given.
    void OnTextEntryCompletion(const char* text) override { entered = text; }
    int menuReports = 0;
    int chosen = 0;
    std::string entered;
};

class GraphicsContext : public ::testing::Test {
protected:
    // Octave spans -2 to 2 in whole numbers, so its default 0 normalizes to (0 + 2) / 4 = 0.5 and
    // each step moves 0.25; Level's default also normalizes to 0.5. The tests' expected values
    // rest on these ranges.
    GraphicsContext() : delegate(kNumParams), ui(delegate, 400, 300) {
        delegate.GetParam(kLevel)->InitDouble("Level", 0.5, 0.0, 1.0, 0.0001);
        delegate.GetParam(kOctave)->InitInt("Octave", 0, -2, 2);
        delegate.GetParam(kSwitch)->InitInt("Switch", 0, 0, 1);
    }

    // The delegate must be declared before ui: members are built in declaration order, ui is
    // constructed from the delegate, and ui is destroyed before it.
    RecordingDelegate delegate;
    WindowlessGraphics ui;
};

TEST_F(GraphicsContext, LaterControlsLieOnTopAndHiddenOnesArePassedOver) {
    auto* background = ui.AttachControl(new ProbeControl(IRECT(0, 0, 400, 300)));
    // Tags 5, 6 and 7 let GetControlWithTag find these; the background gets none.
    auto* a = ui.AttachControl(new ProbeControl(IRECT(10, 10, 50, 50)), 5);
    auto* b = ui.AttachControl(new ProbeControl(IRECT(30, 30, 70, 70)), 6);
    auto* hidden = ui.AttachControl(new ProbeControl(IRECT(0, 0, 400, 300)), 7);
    // Hidden yet topmost and covering everything: the hit test must pass over it to reach the
    // controls beneath.
    hidden->Hide(true);
    // The corner resizer sits above all controls; (370, 270) reaches it while (368, 268) falls
    // through to the background.
    ui.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 400, 300), 32));

    struct Case {
        float x, y;
        IControl* expected;
    } const kCases[] = {
        {40, 40, b},
        {20, 20, a},
        {60, 60, b},
        {80, 80, background},
        {50, 50, b},
        {10, 10, a},
        {370, 270, ui.GetCornerResizer()},
        {368, 268, background},
        {-1, 5, nullptr},
        {400, 5, nullptr},
    };
    // Rectangles include their left and top edges and exclude their right and bottom ones: (10,
    // 10) hits a, (400, 5) hits nothing though the background spans 0 to 400, and at (50, 50), a's
    // far corner, b answers.
    for (const Case& c : kCases) EXPECT_EQ(ui.GetControlAt(c.x, c.y), c.expected) << c.x << ", " << c.y;

    // Tag lookup finds hidden controls too; an unused tag and kNoTag both yield null, even though
    // the background carries no tag.
    EXPECT_EQ(ui.GetControlWithTag(5), a);
    EXPECT_EQ(ui.GetControlWithTag(7), hidden);
    EXPECT_EQ(ui.GetControlWithTag(8), nullptr);
    EXPECT_EQ(ui.GetControlWithTag(IControl::kNoTag), nullptr);
    // The corner resizer does not count among the controls: four are attached, so index 4 is past
    // the end.
    EXPECT_EQ(ui.NControls(), 4);
    EXPECT_EQ(ui.GetControl(1), a);
    EXPECT_EQ(ui.GetControl(4), nullptr);
    // Attaching binds each control to this context and, through it, to the fixture's delegate.
    EXPECT_EQ(a->GetUI(), &ui);
    EXPECT_EQ(a->GetDelegate(), &delegate);

    // (40, 40) lies in both a and b; the press goes only to b, the later one, and a sees nothing.
    ui.OnMouseDown(40, 40, kLeft);
    ui.OnMouseUp(40, 40, kLeft);
    EXPECT_EQ(static_cast<ProbeControl*>(b)->presses, 1);
    EXPECT_EQ(static_cast<ProbeControl*>(a)->presses, 0);
}

TEST_F(GraphicsContext, ResizeClampsScaleAndSizeAndTellsThePlatform) {
    ui.SetScaleConstraints(0.25f, 2.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int w, h;
        float scale;
        int width, height;
        float drawScale;
        int windowW, windowH;
    } const kCases[] = {
        {1360, 992, 0.5f, 1360, 992, 0.5f, 680, 496},
        {1360, 992, 0.70710677f, 1360, 992, 0.70710677f, 961, 701},
        {1360, 992, 4.f, 1360, 992, 2.f, 2720, 1984},
        {1360, 992, 0.01f, 1360, 992, 0.25f, 340, 248},
        {1360, 992, 0.f, 1360, 992, 0.25f, 340, 248},
        {1360, 992, -3.f, 1360, 992, 0.25f, 340, 248},
        {1360, 992, nan, 1360, 992, 0.25f, 340, 248},  // NaN keeps the scale
        {1360, 992, 1e30f, 1360, 992, 2.f, 2720, 1984},
        {0, -5, 1.f, 1360, 992, 1.f, 1360, 992},  // sizes below 1 keep the side
        {1000000, 20, 1.f, IGraphics::kMaxDesignSize, 20, 1.f, IGraphics::kMaxDesignSize, 20},
    };
    for (const Case& c : kCases) {
        // Each case starts from the state the previous one left, so the count of platform resizes
        // is compared as a difference.
        const int resizesBefore = ui.record.platformResizes;
        const int widthBefore = ui.Width(), heightBefore = ui.Height();
        const float scaleBefore = ui.GetDrawScale();
        // Window size is design size times draw scale, truncated: 1360 x 0.70710677 = 961.7 gives
        // 961 and 992 x 0.70710677 = 701.4 gives 701. Scales clamp to 0.25..2; zero and negative
        // scales end at 0.25, and NaN keeps the 0.25 the previous case left.
        ui.Resize(c.w, c.h, c.scale);
        // A zero or negative side keeps its previous length, while a side above kMaxDesignSize is
        // cut to it without touching the other side.
        EXPECT_EQ(ui.Width(), c.width) << c.w << " " << c.scale;
        EXPECT_EQ(ui.Height(), c.height) << c.h << " " << c.scale;
        EXPECT_FLOAT_EQ(ui.GetDrawScale(), c.drawScale) << c.scale;
        EXPECT_EQ(ui.WindowWidth(), c.windowW) << c.scale;
        EXPECT_EQ(ui.WindowHeight(), c.windowH) << c.scale;
        // The platform is told only when width, height or scale really changed; repeating a
        // clamped 0.25 case, for example, sends no resize.
        const bool changed =
            widthBefore != ui.Width() || heightBefore != ui.Height() || scaleBefore != ui.GetDrawScale();
        EXPECT_EQ(ui.record.platformResizes - resizesBefore, changed ? 1 : 0) << c.scale;
    }
}

TEST_F(GraphicsContext, ScaleLimitsAndScreenScaleRefuseNonsense) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ui.SetScaleConstraints(0.25f, 2.f);
    // Each pair is refused whole: zero or negative minimum, minimum above maximum, NaN, infinite
    // maximum. The earlier 0.25..2 limits stay.
    for (auto limits : {std::make_pair(0.f, 1.f), std::make_pair(2.f, 1.f), std::make_pair(nan, 1.f),
                        std::make_pair(0.5f, inf), std::make_pair(-1.f, 2.f)}) {
        ui.SetScaleConstraints(limits.first, limits.second);
        EXPECT_EQ(ui.GetMinScale(), 0.25f);
        EXPECT_EQ(ui.GetMaxScale(), 2.f);
    }
    ui.Resize(400, 300, 1.f);
    // Zero, negative, NaN and infinite screen scales are refused and the screen scale stays 1.
    for (float refused : {0.f, -2.f, nan, inf}) {
        ui.SetScreenScale(refused);
        EXPECT_EQ(ui.GetScreenScale(), 1.f) << refused;
    }
    // Total scale is draw scale times screen scale, 1 x 2 = 2, and the window is the 400-unit
    // design width times that, 800.
    ui.SetScreenScale(2.f);
    EXPECT_EQ(ui.GetTotalScale(), 2.f);
    EXPECT_EQ(ui.WindowWidth(), 800);
    // Huge screen scales clamp to kMaxScreenScale; the width check of 400 * 8 expects that limit
    // to equal 8.
    ui.SetScreenScale(1e6f);
    EXPECT_EQ(ui.GetScreenScale(), IGraphics::kMaxScreenScale);
    EXPECT_EQ(ui.WindowWidth(), 400 * 8);
}

TEST_F(GraphicsContext, KnobDragIsOneGestureWithCoarseAndFineGearing) {
    delegate.GetParam(kLevel)->SetNormalized(0.0);
    auto* knob = ui.AttachControl(new TestKnob(IRECT(0, 0, 100, 100), kLevel));
    ASSERT_EQ(knob->GetValue(), 0.0);  // attached controls show their parameter

    // The press begins the edit, recorded with value 0, and hides the cursor for the drag.
    ui.OnMouseDown(50, 50, kLeft);
    EXPECT_TRUE(ui.record.cursorHidden);
    ui.OnMouseDrag(50, 0, 0, -50, kLeft);           // half a height up: 0.5 / 4
    ui.OnMouseDrag(50, -100, 0, -100, kLeftShift);  // one height fine: 1 / 40
    // Control gives the same fine gearing as shift: another 100 up adds 1 / 40 = 0.025, reaching
    // 0.175.
    ui.OnMouseDrag(50, -200, 0, -100, kLeftControl);
    ui.OnMouseDrag(500, 900, 0, 1000, kLeft);  // far below the knob: clamps at 0
    // Release shows the cursor again and ends the edit.
    ui.OnMouseUp(500, 900, kLeft);
    EXPECT_FALSE(ui.record.cursorHidden);

    // One begin, one perform per drag event carrying the running value, one end: 0.125, then
    // +0.025 twice, then 1000 down is 2.5 coarse heights at a quarter each, which clamps to 0.
    const std::vector<Edit> expected = {{'B', kLevel, 0},     {'P', kLevel, 0.125}, {'P', kLevel, 0.15},
                                        {'P', kLevel, 0.175}, {'P', kLevel, 0.0},   {'E', kLevel, 0}};
    ASSERT_EQ(delegate.edits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(delegate.edits[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(delegate.edits[i].value, expected[i].value, 1e-9) << i;
    }
}

TEST_F(GraphicsContext, DoubleClickWheelAndSteppedParameters) {
    auto* level = ui.AttachControl(new TestKnob(IRECT(0, 0, 100, 100), kLevel));
    auto* octave = ui.AttachControl(new TestKnob(IRECT(100, 0, 200, 100), kOctave));
    // Moves the control to 0.9 without sending any edit, so the double-click below has a value to
    // restore from.
    level->SetValueFromDelegate(0.9);

    struct Case {
        const char* what;
        IControl* control;
        std::function<void()> act;
        double expected;
    } const kCases[] = {
        {"double-click restores the default", level,
         [&] {
             ui.OnMouseDblClick(5, 5, kLeft);
             ui.OnMouseUp(5, 5, kLeft);
         },
         0.5},
        {"wheel up", level, [&] { ui.OnMouseWheel(5, 5, kNone, 1.f); }, 0.51},
        {"wheel down twice", level, [&] { ui.OnMouseWheel(5, 5, kNone, -2.f); }, 0.49},
        {"fine wheel", level, [&] { ui.OnMouseWheel(5, 5, IMouseMod(false, false, true), 1.f); }, 0.491},
        {"stepped wheel: one step", octave, [&] { ui.OnMouseWheel(150, 5, kNone, 0.2f); }, 0.75},
        {"stepped wheel down", octave, [&] { ui.OnMouseWheel(150, 5, kNone, -3.f); }, 0.5},
        {"stepped drag snaps", octave,
         [&] {
             ui.OnMouseDown(150, 50, kLeft);
             ui.OnMouseDrag(150, 40, 0, -40, kLeft);  // 0.1 up: stays on 0.5
             ui.OnMouseDrag(150, 30, 0, -20, kLeft);  // 0.15 up in all: nearest step 0.75
             ui.OnMouseUp(150, 30, kLeft);
         },
         0.75},
        {"stepped double-click", octave,
         [&] {
             ui.OnMouseDblClick(150, 5, kLeft);
             ui.OnMouseUp(150, 5, kLeft);
         },
         0.5},
    };
    // Cases run in order on shared state: the wheel adds 0.01 per unit (0.5 to 0.51, then -2 gives
    // 0.49), shift gives 0.001 per unit (0.491), and Octave, starting at 0.5, moves one 0.25 step
    // for 0.2 and again one back for -3.
    for (const Case& c : kCases) {
        // Only each case's own edits are checked.
        delegate.edits.clear();
        c.act();
        EXPECT_NEAR(c.control->GetValue(), c.expected, 1e-9) << c.what;
        // Even a single wheel event or double-click is wrapped as begin, perform, end; the last
        // perform carries the final value, and the delegate's parameter must agree with the
        // control.
        ASSERT_GE(delegate.edits.size(), 3u) << c.what;
        EXPECT_EQ(delegate.edits.front().kind, 'B') << c.what;
        EXPECT_EQ(delegate.edits.back().kind, 'E') << c.what;
        EXPECT_NEAR(delegate.edits[delegate.edits.size() - 2].value, c.expected, 1e-9) << c.what;
        EXPECT_NEAR(delegate.GetParam(c.control->GetParamIdx())->GetNormalized(), c.expected, 1e-9) << c.what;
    }
}

TEST_F(GraphicsContext, SwitchClickIsBeginPerformEndAndWraps) {
    auto* toggle = ui.AttachControl(new IBSwitchControl(0, 0, IBitmap(), kSwitch));
    // The switch was built at the origin from an empty picture; it gets a 40-unit square to be
    // clicked in.
    toggle->SetRECT(IRECT(0, 0, 40, 40));
    const double expected[] = {1.0, 0.0, 1.0};
    // Each click steps the two-state switch and wraps past its maximum back to 0: 0 to 1, 1 to 0,
    // 0 to 1.
    for (double value : expected) {
        delegate.edits.clear();
        ui.OnMouseDown(10, 10, kLeft);
        ui.OnMouseUp(10, 10, kLeft);
        EXPECT_EQ(toggle->GetValue(), value);
        // Every click is one complete gesture: begin, one perform with the new value, end.
        EXPECT_EQ(delegate.edits, (std::vector<Edit>{{'B', kSwitch, 0}, {'P', kSwitch, value}, {'E', kSwitch, 0}}));
    }
}

TEST_F(GraphicsContext, RightButtonOnABoundControlOpensOnlyTheHostMenu) {
    auto* bound = ui.AttachControl(new Reporter(IRECT(0, 0, 50, 50), kLevel));
    auto* unbound = ui.AttachControl(new Reporter(IRECT(50, 0, 100, 50)));
    for (bool hostHasMenu : {true, false}) {
        // Whether or not the host reports a menu, a right click on a parameter's control yields
        // the same single 'M' record for kLevel and never reaches the control's own press handler.
        delegate.hostHasMenu = hostHasMenu;
        delegate.edits.clear();
        ui.OnMouseDown(10, 20, kRight);
        ui.OnMouseUp(10, 20, kRight);
        EXPECT_EQ(delegate.edits, (std::vector<Edit>{{'M', kLevel, 30.0}})) << hostHasMenu;
        EXPECT_EQ(static_cast<Reporter*>(bound)->presses, 0);
    }
    // A control with no parameter does receive the right-button press.
    ui.OnMouseDown(60, 20, kRight);
    EXPECT_EQ(static_cast<Reporter*>(unbound)->presses, 1);
}

TEST_F(GraphicsContext, SliderHandleFollowsThePointerWithinItsTrack) {
    // Rectangle 200 high with a 16-unit handle: the handle's centre travels from 192 (0) to 8 (1).
    auto* slider = static_cast<TestSlider*>(ui.AttachControl(new TestSlider(IRECT(0, 0, 20, 200), kLevel)));
    // Keeps the cursor visible so each step can check it stays shown.
    slider->SetHideCursorOnDrag(false);
    struct Step {
        bool press;
        float y;
        double value;
    } const kSteps[] = {{true, 100.f, 0.5}, {false, -300.f, 1.0}, {false, 150.f, 0.228}, {false, 900.f, 0.0},
                        {false, 8.f, 1.0},  {false, 192.f, 0.0},  {false, 123.4f, 0.373}};
    // The press and every drag pass deltas of 0, so the value follows the pointer's y: the handle
    // centre runs from 192 for 0 to 8 for 1, y 100 gives (192 - 100) / 184 = 0.5, and points
    // beyond either end clamp.
    for (const Step& s : kSteps) {
        if (s.press)
            ui.OnMouseDown(10, s.y, kLeft);
        else
            ui.OnMouseDrag(10, s.y, 0, 0, kLeft);
        EXPECT_NEAR(slider->GetValue(), s.value, 1e-12) << s.y;
        EXPECT_FALSE(ui.record.cursorHidden);
    }
    ui.OnMouseUp(10, 100, kLeft);
    // The press and all six drags together form one gesture with a single begin.
    EXPECT_EQ(delegate.edits.front().kind, 'B');
    EXPECT_EQ(delegate.edits.back().kind, 'E');
    EXPECT_EQ(std::count_if(delegate.edits.begin(), delegate.edits.end(), [](const Edit& e) { return e.kind == 'B'; }),
              1);
    // At 0 the 16-unit handle rests on the bottom, 184 to 200; at 1 on the top, 0 to 16.
    EXPECT_EQ(slider->HandleRect(0.0), IRECT(0, 184, 20, 200));
    EXPECT_EQ(slider->HandleRect(1.0), IRECT(0, 0, 20, 16));
}

TEST_F(GraphicsContext, CornerDragScalesWithinTheLimitsAndDoubleClickReturnsToOne) {
    ui.SetScaleConstraints(0.25f, 2.f);
    // Design 1360 x 992 at draw scale 0.5 makes a 680 x 496 window.
    ui.Resize(1360, 992, 0.5f);
    ui.EnableMouseOver(true);
    ui.AttachControl(new ProbeControl(IRECT(0, 0, 1360, 992)));
    ui.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, 1360, 992), 32), EUIResizerMode::Scale);
    auto* corner = ui.GetCornerResizer();
    // The resizer's square sits in the bottom-right corner in design units, ending one unit inside
    // the 1360 x 992 edge.
    EXPECT_EQ(corner->GetRECT(), IRECT(1329, 961, 1359, 991));

    // Hovering over the square shows the diagonal resize cursor.
    ui.OnMouseOver(1340, 980, kNone);
    EXPECT_EQ(ui.Cursor(), ECursor::SIZENWSE);
    ui.OnMouseDown(1340, 980, kLeft);  // window pixels (670, 490)
    struct Step {
        float windowX, windowY;
        float scale;
    } const kSteps[] = {
        {1340, 980, 1.f}, {700, 600, 0.6122449f}, {3000, 500, 2.f}, {100, 100, 0.25f}, {670, 490, 0.5f}};
    // Steps are window pixels divided by the current total scale, which each step changes, to give
    // design coordinates. From the press at (670, 490), (1340, 980) doubles the distance and the
    // scale goes from 0.5 to 1; for (700, 600), 600 / 490 times 0.5 gives 0.6122449; far and near
    // points clamp at 2 and 0.25.
    for (const Step& s : kSteps) {
        const float total = ui.GetTotalScale();
        ui.OnMouseDrag(s.windowX / total, s.windowY / total, 0, 0, kLeft);
        EXPECT_FLOAT_EQ(ui.GetDrawScale(), s.scale) << s.windowX << ", " << s.windowY;
    }
    EXPECT_TRUE(corner->IsDragging());
    ui.OnMouseUp(1340, 980, kLeft);
    EXPECT_FALSE(corner->IsDragging());
    EXPECT_TRUE(delegate.edits.empty());  // resizing is no parameter edit

    // A double-click on the square puts the draw scale back to 1, so the window matches the design
    // size again.
    ui.OnMouseDblClick(1340, 980, kLeft);
    ui.OnMouseUp(1340, 980, kLeft);
    EXPECT_EQ(ui.GetDrawScale(), 1.f);
    EXPECT_EQ(ui.WindowWidth(), 1360);
    EXPECT_EQ(ui.WindowHeight(), 992);
    // Leaving the square restores the arrow.
    ui.OnMouseOver(500, 500, kNone);
    EXPECT_EQ(ui.Cursor(), ECursor::ARROW);
}

TEST_F(GraphicsContext, ChangesFromTheDelegateMoveEveryBoundControlAndSendNothing) {
    auto* first = ui.AttachControl(new TestKnob(IRECT(0, 0, 10, 10), kLevel));
    auto* second = ui.AttachControl(new TestKnob(IRECT(10, 0, 20, 10), kLevel));
    auto* other = ui.AttachControl(new TestKnob(IRECT(20, 0, 30, 10), kOctave));
    // Clearing first ensures any dirt seen below comes from the delegate's change.
    for (int i = 0; i < ui.NControls(); ++i) ui.GetControl(i)->ClearDirty();
    ui.SetControlValueFromDelegate(kLevel, 0.8);
    EXPECT_EQ(first->GetValue(), 0.8);
    EXPECT_EQ(second->GetValue(), 0.8);
    // Octave was untouched, so it still shows its default normalized 0.5.
    EXPECT_EQ(other->GetValue(), 0.5);
    EXPECT_TRUE(first->IsDirty());
    EXPECT_TRUE(second->IsDirty());
    EXPECT_FALSE(other->IsDirty());
    EXPECT_TRUE(delegate.edits.empty());

    // A user's edit of one moves its twin too.
    ui.OnMouseWheel(5, 5, kNone, 1.f);
    // The wheel at (5, 5) acts on first, 0.8 + 0.01; second shares kLevel and follows.
    EXPECT_NEAR(second->GetValue(), 0.81, 1e-12);
}

TEST_F(GraphicsContext, PressWhoseReleaseNeverCameIsEndedByTheNextPress) {
    ui.AttachControl(new TestKnob(IRECT(0, 0, 100, 100), kLevel));
    ui.AttachControl(new TestKnob(IRECT(100, 0, 200, 100), kOctave));
    // Press on the Level knob then on the Octave knob with no release between: the second press
    // first ends the first gesture, with no perform since nothing was dragged, then begins its
    // own.
    ui.OnMouseDown(50, 50, kLeft);
    ui.OnMouseDown(150, 50, kLeft);  // the release of the first went to a menu window
    ui.OnMouseUp(150, 50, kLeft);
    EXPECT_EQ(delegate.edits,
              (std::vector<Edit>{{'B', kLevel, 0}, {'E', kLevel, 0}, {'B', kOctave, 0}, {'E', kOctave, 0}}));
    // Ending the orphaned press also shows the hidden cursor again.
    EXPECT_FALSE(ui.record.cursorHidden);
}

TEST_F(GraphicsContext, MenusAndTextEntryReportToTheirControl) {
    auto* reporter = static_cast<Reporter*>(ui.AttachControl(new Reporter(IRECT(0, 0, 10, 10))));
    IPopupMenu menu;
    menu.AddItem("one");
    menu.AddItem("two");
    // The script answers menus in order; CreatePopupMenu returns only after the reporter has been
    // told, so the result is checked at once.
    ui.script.menuAnswers.push_back(ChooseIndex(1));
    ui.CreatePopupMenu(*reporter, menu, IRECT());
    EXPECT_EQ(reporter->chosen, 1);
    ui.script.menuAnswers.push_back(Dismiss());
    // A dismissed menu reaches the control as a null menu, stored as -100.
    ui.CreatePopupMenu(*reporter, menu, IRECT(1, 1, 2, 2));
    EXPECT_EQ(reporter->chosen, -100);
    EXPECT_EQ(reporter->menuReports, 2);

    // A null initial text is recorded as empty and a negative length as 0.
    ui.CreateTextEntry(*reporter, IText(), IRECT(0, 0, 10, 10), nullptr, -4);
    ASSERT_EQ(ui.record.textEntries.size(), 1u);
    EXPECT_EQ(ui.record.textEntries[0].initial, "");
    EXPECT_EQ(ui.record.textEntries[0].maxLength, 0);
    // Entered text is delivered to the control that opened the entry.
    ui.SetTextFromTextEntry(*reporter, "Brass Pad");
    EXPECT_EQ(reporter->entered, "Brass Pad");
}

// A host may close the editor while its menu is open, deleting the control that opened it: the
// choice then reaches nobody.
TEST(GraphicsBinding, AMenuWhoseEditorClosedWhileItWasOpenReportsToNobody) {
    class CountingReporter : public ProbeControl {
    public:
        // Counts through a reference owned by the test, so the count survives the control's
        // deletion when the window closes.
        CountingReporter(const IRECT& r, int& reports) : ProbeControl(r), mReports(reports) {}
        void OnPopupMenuSelection(IPopupMenu*) override { ++mReports; }

    private:
        int& mReports;
    };
    RecordingDelegate delegate(1);
    int reports = 0;
    // The delegate builds the context and runs this layout when the window opens.
    delegate.mMakeGraphicsFunc = [&] { return new WindowlessGraphics(delegate, 400, 300); };
    delegate.mLayoutFunc = [&](IGraphics* g) { g->AttachControl(new CountingReporter(IRECT(0, 0, 10, 10), reports)); };
    IdleRunLoop loop;
    // A null result would mean opening failed.
    ASSERT_NE(delegate.OpenWindow(reinterpret_cast<void*>(1), &loop), nullptr);
    auto& ui = *static_cast<WindowlessGraphics*>(delegate.GetUI());
    IPopupMenu menu;
    menu.AddItem("one");
    ui.script.menuAnswers.push_back(ChooseIndex(0));
    // Closing from inside the menu deletes the context and its control before the choice is
    // delivered.
    ui.script.whileMenu = [&] { delegate.CloseWindow(); };
    ui.CreatePopupMenu(*ui.GetControl(0), menu, IRECT());
    EXPECT_EQ(delegate.GetUI(), nullptr);
    EXPECT_EQ(reports, 0);
}

TEST_F(GraphicsContext, KeysGoToTheControlUnderThePointerAndDisabledControlsAbsorbClicks) {
    class KeyTaker : public ProbeControl {
    public:
        using ProbeControl::ProbeControl;
        // Accepts only the key with code 32; the background's ProbeControl takes no keys, as the
        // false answers below show.
        bool OnKeyDown(float, float, const iplug::IKeyPress& key) override { return key.VK == 32; }
    };
    ui.EnableMouseOver(true);
    auto* background = static_cast<ProbeControl*>(ui.AttachControl(new ProbeControl(IRECT(0, 0, 400, 300))));
    ui.AttachControl(new KeyTaker(IRECT(0, 0, 50, 50)));
    auto* disabled = ui.AttachControl(new ProbeControl(IRECT(100, 0, 150, 50), kLevel));
    disabled->SetDisabled(true);

    const iplug::IKeyPress space(" ", 32);
    const iplug::IKeyPress letter("a", 65);
    // Until the pointer is seen, the position the key came with decides.
    EXPECT_FALSE(ui.OnKeyDown(300, 200, space));
    // With no pointer seen yet, the key's own position picks the control: (300, 200) is background
    // only, (10, 10) the KeyTaker.
    EXPECT_TRUE(ui.OnKeyDown(10, 10, space));
    ui.OnMouseOver(10, 10, kNone);
    // Once the pointer is over the KeyTaker it decides, whatever position the key carries.
    EXPECT_TRUE(ui.OnKeyDown(300, 200, space));
    EXPECT_FALSE(ui.OnKeyDown(300, 200, letter));  // refused, so the host may use it
    ui.OnMouseOver(120, 10, kNone);
    // A disabled control under the pointer absorbs the key, though the key's position lies on the
    // KeyTaker.
    EXPECT_FALSE(ui.OnKeyDown(10, 10, space));  // over a disabled control
    ui.OnMouseOut();
    // After the pointer leaves, the key's position decides again.
    EXPECT_TRUE(ui.OnKeyDown(10, 10, space));

    // Clicks and the wheel on the disabled control reach neither it nor the background beneath,
    // and no edit is sent.
    ui.OnMouseDown(120, 10, kLeft);
    ui.OnMouseUp(120, 10, kLeft);
    ui.OnMouseWheel(120, 10, kNone, 1.f);
    EXPECT_EQ(static_cast<ProbeControl*>(disabled)->presses, 0);
    EXPECT_EQ(background->presses, 0);
    EXPECT_TRUE(delegate.edits.empty());
}

class AudioThreadDelegate : public RecordingDelegate {
public:
    using RecordingDelegate::RecordingDelegate;
    // Lets the test say when parameter changes arrive from the audio thread.
    bool OnAudioThread() const override { return onAudioThread; }
    bool onAudioThread = false;
};

TEST(GraphicsBinding, ChangesFromTheAudioThreadReachTheControlsAtTheNextFrame) {
    AudioThreadDelegate delegate(1);
    delegate.GetParam(0)->InitDouble("Level", 0.5, 0.0, 1.0, 0.0001);
    delegate.mMakeGraphicsFunc = [&] { return new WindowlessGraphics(delegate, 400, 300); };
    delegate.mLayoutFunc = [](IGraphics* g) { g->AttachControl(new TestKnob(IRECT(10, 10, 60, 60), 0)); };
    IdleRunLoop loop;
    ASSERT_NE(delegate.OpenWindow(reinterpret_cast<void*>(1), &loop), nullptr);
    IGraphics* ui = delegate.GetUI();
    IRECT area;
    // A freshly opened editor is all dirty.
    ASSERT_TRUE(ui->IsDirty(area));
    ui->Draw(nullptr, area);  // no context: nothing drawn, nothing cleared
    ASSERT_TRUE(ui->IsDirty(area));
    // With a real surface the frame is drawn and the dirt cleared.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
    cairo_t* cr = cairo_create(surface);
    ASSERT_TRUE(ui->IsDirty(area));
    ui->Draw(cr, area);
    ASSERT_FALSE(ui->IsDirty(area));

    delegate.onAudioThread = true;
    // Sent as if from the audio thread: the control is left alone and the change kept for later.
    delegate.SendParameterValueFromDelegate(0, 0.9, true);
    delegate.onAudioThread = false;
    IControl* knob = ui->GetControl(0);
    EXPECT_EQ(knob->GetValue(), 0.5);  // nothing touched on the audio thread
    // The next IsDirty call, the start of a frame, applies the kept value and reports the knob's
    // rectangle as the area to draw.
    ASSERT_TRUE(ui->IsDirty(area));
    EXPECT_EQ(knob->GetValue(), 0.9);
    EXPECT_EQ(area, IRECT(10, 10, 60, 60));
    EXPECT_TRUE(delegate.edits.empty());

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    delegate.CloseWindow();
}

TEST_F(GraphicsContext, OnlyWhatChangedIsRedrawnAndAnIdleEditorDrawsNothing) {
    int layouts = 0;
    delegate.mLayoutFunc = [&](IGraphics* g) {
        ++layouts;
        g->AttachControl(new ProbeControl(IRECT(0, 0, 400, 300)));
        g->AttachControl(new TestKnob(IRECT(10, 10, 60, 60), kLevel));
        g->AttachControl(new ProbeControl(IRECT(100, 100, 150, 150)));
    };
    // Opening runs the layout exactly once, with a null parent in this windowless context.
    ui.OpenWindow(nullptr);
    EXPECT_EQ(layouts, 1);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
    cairo_t* cr = cairo_create(surface);

    IRECT area;
    ASSERT_TRUE(ui.IsDirty(area));
    // At first the whole 400 x 300 window is dirty.
    EXPECT_EQ(area, IRECT(0, 0, 400, 300));
    ui.Draw(cr, area);
    EXPECT_FALSE(ui.IsDirty(area));  // idle: nothing to draw

    // Changing the knob dirties only its own rectangle.
    ui.GetControl(1)->SetValueFromDelegate(0.7);
    ASSERT_TRUE(ui.IsDirty(area));
    EXPECT_EQ(area, IRECT(10, 10, 60, 60));
    auto* background = static_cast<ProbeControl*>(ui.GetControl(0));
    auto* far = static_cast<ProbeControl*>(ui.GetControl(2));
    // ProbeControl counts its draws, which shows which controls a partial frame repaints.
    const int backgroundDraws = background->draws, farDraws = far->draws;
    ui.Draw(cr, area);
    EXPECT_EQ(background->draws, backgroundDraws + 1);  // what lies under the knob is drawn again
    EXPECT_EQ(far->draws, farDraws);                    // what lies elsewhere is not
    EXPECT_FALSE(ui.IsDirty(area));

    // Hiding a control redraws its place; dirt outside the window is forgotten.
    far->Hide(true);
    // Hiding marks the space the control left.
    ASSERT_TRUE(ui.IsDirty(area));
    EXPECT_EQ(area, IRECT(100, 100, 150, 150));
    ui.Draw(cr, area);
    EXPECT_FALSE(ui.IsDirty(area));
    // Dirt wholly outside the 400 x 300 window is dropped, so nothing needs drawing.
    ui.SetAreaDirty(IRECT(500, 500, 600, 600));
    EXPECT_FALSE(ui.IsDirty(area));

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
