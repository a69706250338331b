// The editor's own controls and the program display, played through the drawing context's mouse
// entry points at the layout's positions: what each tells the instrument and the host, and what it
// shows. A click lands a few units inside a control's top-left corner.

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_layout_fixture.h"
#include "rz.controls.h"
#include "rz.layout.h"
#include "rz.presetmenu.h"

namespace {

using namespace rztest;

// Controls are named by their layout top-left corner, which controlAt takes as it is, while clicks
// and hovers add this offset to land inside.
constexpr float kInside = 4.f;

// Builds long names for the cutting cases; a count of zero or less gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// targetProgram takes the button id, the current program and the program count: previous from 0
// gives 63, next from 63 gives 0, an out-of-range 99 goes to 0, and an unknown id gives -1.
TEST(UtilityKick, PreviousAndNextWrapAroundTheBank) {
    struct Case {
        int id, current, expected;
    };
    const Case kCases[] = {
        {IWXUtilityKick::kPreviousProgram, 0, 63},
        {IWXUtilityKick::kPreviousProgram, 37, 36},
        {IWXUtilityKick::kPreviousProgram, 63, 62},
        {IWXUtilityKick::kNextProgram, 63, 0},
        {IWXUtilityKick::kNextProgram, 0, 1},
        {IWXUtilityKick::kNextProgram, 99, 0},
        {-55, 10, -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IWXUtilityKick::targetProgram(c.id, c.current, 64), c.expected) << c.id << " from " << c.current;

    OpenEditor editor;
    // Starting at 63 exercises both wraps through the mouse: next to 0, then previous back to 63.
    editor.rz.changePreset(63);
    editor.ui().click(656 + kInside, 34 + kInside);
    EXPECT_EQ(editor.rz.GetCurrentPresetIdx(), 0);
    editor.ui().click(556 + kInside, 34 + kInside);
    EXPECT_EQ(editor.rz.GetCurrentPresetIdx(), 63);
    // The kick button shows 0 again after its click; it does not stay pressed.
    EXPECT_EQ(editor.controlAt(556, 34)->GetValue(), 0.0);
}

// The pixels of a control's rectangle as the editor draws them at scale 1.
std::vector<uint32_t> pixelsOf(OpenEditor& editor, const IRECT& r) {
    // The offscreen surface belongs to this function and is destroyed after its pixels are copied.
    cairo_surface_t* surface = editor.ui().RenderOffscreen();
    std::vector<uint32_t> pixels;
    // With no surface the result is empty.
    if (!surface) return pixels;
    // Flushing makes pending drawing visible in the image data before it is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
        for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    cairo_surface_destroy(surface);
    return pixels;
}

TEST(ButtonKick, ARleaseTogglesItsParameterAsOneValueAndShowsTheOtherPicture) {
    OpenEditor editor;
    // Scale 1 makes the control's rectangle match the surface's pixel coordinates.
    editor.rz.resizeUI(1.f);
    struct Case {
        double before;
        double sent;
    };
    // 0.5 is sent as 0.0, the same as 1.0.
    const Case kCases[] = {{0.0, 1.0}, {1.0, 0.0}, {0.5, 0.0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.before);
        editor.rz.SetParameterValue(kChorusPhaseEnsemble, c.before);
        const IRECT button = editor.controlAt(104, 128)->GetRECT();
        const std::vector<uint32_t> shownBefore = pixelsOf(editor, button);
        // Only the click's own edits remain for the comparison.
        editor.rz.edits.clear();
        editor.ui().click(104 + kInside, 128 + kInside);
        // A toggle reaches the host as a single 'P' edit, with no begin and end around it as the
        // bound controls have.
        EXPECT_EQ(editor.rz.edits, (std::vector<Edit>{{'P', kChorusPhaseEnsemble, c.sent}}));
        EXPECT_EQ(editor.rz.GetParam(kChorusPhaseEnsemble)->GetNormalized(), c.sent);
        EXPECT_NE(pixelsOf(editor, button), shownBefore);
    }
    // The host turns it back on: the picture follows on the next idle tick.
    const IRECT button = editor.controlAt(104, 128)->GetRECT();
    // The next change bypasses the editor; only the idle tick can make the button redraw.
    editor.rz.SetParameterValue(kChorusPhaseEnsemble, 1.0);
    const std::vector<uint32_t> on = pixelsOf(editor, button);
    editor.rz.GetParam(kChorusPhaseEnsemble)->SetNormalized(0.0);
    editor.rz.OnIdle();
    EXPECT_TRUE(editor.controlAt(104, 128)->IsDirty());
    EXPECT_NE(pixelsOf(editor, button), on);
}

TEST(KnobControl, ShowsItsParametersDisplayTextWhileThePointerIsOverIt) {
    struct Case {
        int x, y;
        int param;
        double value;
        const char* text;
    };
    // Values are set in each parameter's own units, so the tune knob takes -1.0 rather than a
    // normalized value.
    const Case kCases[] = {
        {680, 680, kVolumeBrass, 0.5, "-6.0"},     // decibels
        {1136, 208, kPanEnsemble, 0.25, "75:25"},  // left and right percentages
        {888, 208, kPanPercussive, 1.0, "0:100"},
        {256, 200, kTotalTune, -1.0, "-50"},
    };
    OpenEditor editor;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        editor.rz.GetParam(c.param)->Set(c.value);
        auto* knob = dynamic_cast<IWXKnobControl*>(editor.controlAt(c.x, c.y));
        ASSERT_NE(knob, nullptr);
        editor.ui().OnMouseOver(c.x + kInside, c.y + kInside, {});
        EXPECT_EQ(knob->hoverText(), c.text);
        // Moving the pointer away clears the text and marks the knob dirty so that it is redrawn
        // without it.
        editor.ui().OnMouseOver(10, 10, {});
        EXPECT_EQ(knob->hoverText(), "");
        EXPECT_TRUE(knob->IsDirty());
    }
}

// Bound controls edit as one gesture from press to release; every value lies between begin and end.
TEST(BoundControls, APressDragAndReleaseReachTheHostAsOneGesture) {
    struct Case {
        const char* what;
        int x, y;
        int param;
        float dragToY;  // the pointer's last position; equal to the press for a click
        double finalValue;
    };
    // finalValue -1 means only "changed"; the knob case starts at 484 and ends at 404, which gives
    // eight steps of -10.
    const Case kCases[] = {
        {"knob dragged up by its height", 1216, 480, kEnsAttack, 480 + kInside - 80.f, -1.0},
        {"fader dragged above its track", 958, 132, kVolumePercussive, 40.f, 1.0},
        {"fader dragged below its track", 1070, 132, kVolumeEnsemble, 900.f, 0.0},
        {"switch clicked", 64, 496, kPercSustain, 496 + kInside, -1.0},
    };
    OpenEditor editor;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const double before = editor.rz.GetParam(c.param)->GetNormalized();
        editor.rz.edits.clear();
        const float x = c.x + kInside, y = c.y + kInside;
        editor.ui().OnMouseDown(x, y, IMouseMod(true));
        constexpr int kSteps = 8;
        // A click has dragToY equal to the press position, so no drag events are sent at all.
        for (int i = 1; i <= kSteps && c.dragToY != y; ++i) {
            const float step = (c.dragToY - y) / kSteps;
            editor.ui().OnMouseDrag(x, y + step * i, 0.f, step, IMouseMod(true));
        }
        // The release lands at the final position, which for a fader beyond its track must clamp
        // to 1.0 or 0.0.
        editor.ui().OnMouseUp(x, c.dragToY, IMouseMod(true));

        const std::vector<Edit>& edits = editor.rz.edits;
        // At least a begin, one value and an end, even for a plain click on the switch.
        ASSERT_GE(edits.size(), 3u);
        EXPECT_EQ(edits.front(), (Edit{'B', c.param, 0.0}));
        EXPECT_EQ(edits.back(), (Edit{'E', c.param, 0.0}));
        for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, 'P');
        const double after = editor.rz.GetParam(c.param)->GetNormalized();
        if (c.finalValue >= 0.0)
            EXPECT_EQ(after, c.finalValue);
        else
            EXPECT_NE(after, before);
        // The last value edit must match the parameter's final value, so nothing changes after the
        // host last heard of it.
        EXPECT_EQ(edits[edits.size() - 2].value, after);
    }
}

TEST(FaderControl, ThePointerIsAHandOverAFader) {
    OpenEditor editor;
    editor.ui().OnMouseOver(958 + kInside, 200, {});
    // A hand over a fader and the arrow over empty space.
    EXPECT_EQ(editor.ui().Cursor(), ECursor::HAND);
    editor.ui().OnMouseOver(10, 10, {});
    EXPECT_EQ(editor.ui().Cursor(), ECursor::ARROW);
}

TEST(CornerResizer, ADoubleClickReturnsToScaleOneAndReopeningToTheRememberedScale) {
    OpenEditor editor;
    // A double click at the corner resizer draws at scale 1 while the remembered window scale
    // stays 0.5, so a reopened editor draws at 0.5 again.
    editor.ui().OnMouseDblClick(1340, 975, IMouseMod(true));
    EXPECT_EQ(editor.ui().GetDrawScale(), 1.f);
    EXPECT_EQ(editor.rz.windowScale(), 0.5f);
    editor.close();
    editor.open();
    EXPECT_EQ(editor.ui().GetDrawScale(), 0.5f);
}

// A learned controller 74 on "Perc: Decay" is the binding the unlearn cases remove.
TEST(LearnSwitch, RightClickChangesTheModeOnlyWhileOffAndLeftClickArmsTheMode) {
    struct Step {
        const char* what;
        bool right;
        bool on, learnMode;
        const char* picture;
    };
    // The steps share one editor and run in order, each starting from the state the previous step
    // left.
    const Step kSteps[] = {
        {"right click while off: unlearn mode", true, false, false, "unlearn.png"},
        {"left click arms unlearning", false, true, false, "unlearn.png"},
        {"right click while on changes nothing", true, true, false, "unlearn.png"},
        {"left click disarms", false, false, false, "unlearn.png"},
        {"right click while off: learn mode", true, false, true, "learn.png"},
        {"left click arms learning", false, true, true, "learn.png"},
    };
    OpenEditor editor;
    auto* learn = dynamic_cast<IWXSwitchMidiLearn*>(editor.ui().GetControlWithTag(layout::kLearnSwitchTag));
    ASSERT_NE(learn, nullptr);
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.what);
        // Clicks at the switch position; the third argument selects a right click.
        editor.ui().click(1200 + kInside, 34 + kInside, s.right);
        EXPECT_EQ(learn->GetValue() > 0.0, s.on);
        EXPECT_EQ(learn->isLearnMode(), s.learnMode);
        EXPECT_EQ(learn->GetBitmap().GetName(), s.picture);
        // The instrument is learning exactly while the switch is on, in either mode.
        EXPECT_EQ(editor.rz.isLearning(), s.on);
    }
}

TEST(LearnSwitch, ACompletedLearnOrUnlearnTurnsTheSwitchOffOnTheNextIdleTick) {
    struct Case {
        bool unlearn;
        int boundAfter;
    };
    const Case kCases[] = {{false, kPercDecay}, {true, -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.unlearn ? "unlearn" : "learn");
        OpenEditor editor;
        // Sets up an existing binding of controller 74 to Perc: Decay, so the unlearn case has
        // something to remove.
        editor.rz.doMidiLearn(true);
        editor.rz.setMidiLearnCC(74);
        editor.rz.setMidiLearnParam(kPercDecay);
        editor.rz.OnIdle();
        auto* learn = dynamic_cast<IWXSwitchMidiLearn*>(editor.ui().GetControlWithTag(layout::kLearnSwitchTag));
        // For unlearning, a right click while off first switches to unlearn mode; the left click
        // then arms it.
        if (c.unlearn) editor.ui().click(1200 + kInside, 34 + kInside, true);
        editor.ui().click(1200 + kInside, 34 + kInside);
        ASSERT_EQ(learn->GetValue(), 1.0);
        // The host moves the parameter: the learn completes on the parameter hook.
        editor.rz.SetParameterValue(kPercDecay, 0.3);
        if (!c.unlearn) editor.rz.setMidiLearnCC(74);
        // The switch stays on until the next idle tick, even though the learn or unlearn has
        // completed.
        EXPECT_EQ(learn->GetValue(), 1.0);
        editor.rz.OnIdle();
        EXPECT_EQ(learn->GetValue(), 0.0);
        // Turning off keeps the mode: unlearn stays unlearn and learn stays learn.
        EXPECT_EQ(learn->isLearnMode(), !c.unlearn);
        EXPECT_FALSE(editor.rz.isLearning());
        // After learning, controller 74 is bound to kPercDecay; after unlearning it is bound to
        // nothing, which gives -1.
        EXPECT_EQ(editor.rz.learnedParameter(74), c.boundAfter);
    }
}

// Marks an item inside one submenu as chosen and returns that submenu as the menu's answer; the
// submenu index must name an item that has a submenu.
IPopupMenu* chooseItem(IPopupMenu& menu, int submenu, int item) {
    IPopupMenu* sub = menu.GetItem(submenu)->GetSubmenu();
    sub->SetChosenItemIdx(item);
    return sub;
}

TEST(PresetMenu, ThePopupListsAllProgramsInFourSubmenusWithTheCurrentChecked) {
    OpenEditor editor;
    editor.rz.changePreset(7);
    const IPopupMenu* shown = nullptr;
    // The answer records the menu that was shown and returns nullptr, which dismisses it without a
    // choice.
    editor.ui().script.menuAnswers.push_back([&](IPopupMenu& menu) -> IPopupMenu* {
        shown = &menu;
        return nullptr;
    });
    editor.ui().click(604 + kInside, 36 + kInside);
    ASSERT_NE(shown, nullptr);
    const char* const kTitles[] = {"00 - 15", "16 - 31", "32 - 47", "48 - 63"};
    ASSERT_EQ(shown->NItems(), 4);
    for (int s = 0; s < 4; ++s) {
        EXPECT_STREQ(shown->GetItemText(s), kTitles[s]);
        const IPopupMenu* sub = shown->GetItem(s)->GetSubmenu();
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->NItems(), 16);
        for (int i = 0; i < 16; ++i) {
            // Program numbers run 16 per submenu, so submenu 2, item 5 is program 37.
            const int program = s * 16 + i;
            const std::string expected = IWXPresetMenu::numberTextOf(program) + ": " + editor.rz.GetPresetName(program);
            // Each item shows the two-digit number, ": " and the name, cut to 31 characters by
            // displayText.
            EXPECT_EQ(sub->GetItemText(i), IWXPresetMenu::displayText(expected.c_str(), 31));
            EXPECT_EQ(sub->GetItem(i)->GetChecked(), program == 7) << program;
        }
    }
    EXPECT_EQ(editor.rz.GetCurrentPresetIdx(), 7);  // dismissed: nothing chosen
}

TEST(PresetMenu, ChoosingAnItemSelectsBasePlusItsIndex) {
    struct Case {
        int submenu, item, program;
    };
    // The program is submenu * 16 + item, so {3, 15} gives 63 and {1, 0} gives 16.
    const Case kCases[] = {{2, 5, 37}, {0, 0, 0}, {3, 15, 63}, {1, 0, 16}};
    OpenEditor editor;
    for (const Case& c : kCases) {
        editor.ui().script.menuAnswers.push_back([&](IPopupMenu& menu) { return chooseItem(menu, c.submenu, c.item); });
        editor.ui().click(604 + kInside, 36 + kInside);
        EXPECT_EQ(editor.rz.GetCurrentPresetIdx(), c.program);
    }
}

TEST(PresetMenu, AClickOnTheNameRenamesTheProgramCutToTwentySevenCharacters) {
    OpenEditor editor;
    editor.rz.changePreset(3);
    // Changes the sound without storing it, so the check at the end can show that renaming stored
    // it.
    editor.rz.SetParameterValue(kVolumeOrgan, 0.2);
    const std::string oldName = editor.rz.GetPresetName(3);
    // A click on the name opens a text entry over the name area, not the program menu.
    editor.ui().click(704 + kInside, 36 + kInside);
    ASSERT_EQ(editor.ui().record.textEntries.size(), 1u);
    const Record::TextEntry entry = editor.ui().record.textEntries[0];
    EXPECT_TRUE(editor.ui().record.menus.empty());
    EXPECT_EQ(entry.bounds, IRECT(704, 36, 1088, 76));
    EXPECT_EQ(entry.initial, oldName);
    // The entry accepts up to 253 bytes; the stored name is cut separately, to 27 characters.
    EXPECT_EQ(entry.maxLength, 253);

    struct Case {
        std::string entered, stored;
    };
    // The cases run in order on program 3, so the empty entry keeps the name stored by the case
    // before it. Control bytes and invalid bytes each become the same three-byte sequence.
    const Case kCases[] = {
        {repeat("abcdefghij", 4), repeat("abcdefghij", 2) + "abcdefg"},
        {"", "abcdefghijabcdefghijabcdefg"},               // an empty name keeps the old one
        {repeat("\xC3\xA9", 30), repeat("\xC3\xA9", 27)},  // characters, not bytes
        {"Pad\x01Strings\xFF", "Pad\xEF\xBF\xBDStrings\xEF\xBF\xBD"},
    };
    for (const Case& c : kCases) {
        // Feeds the text back through the caller recorded with the entry, just as finishing the
        // entry in the editor does.
        editor.ui().SetTextFromTextEntry(*entry.caller, c.entered.c_str());
        EXPECT_EQ(editor.rz.GetPresetName(3), c.stored);
    }
    // Renaming also stored the sound as it is now.
    editor.rz.changePreset(4);
    editor.rz.changePreset(3);
    EXPECT_NEAR(editor.rz.GetParam(kVolumeOrgan)->GetNormalized(), 0.2, 1e-9);
}

TEST(PresetMenu, NamesAreCutByCharactersAndMadeSafeToShow) {
    struct Case {
        const char* what;
        std::string name;
        int maxCharacters;
        std::string shown;
    };
    // Cutting counts characters rather than bytes, so 40 two-byte sequences leave 30. Tab, newline
    // and 0x7F each become a three-byte sequence. A sequence cut short gives one replacement per
    // leftover byte, and a lone continuation byte gives one.
    const Case kCases[] = {
        {"short", "Tines", 30, "Tines"},
        {"cut at 30", repeat("0123456789", 4), 30, repeat("0123456789", 3)},
        {"two-byte letters count once", repeat("\xC3\xBC", 40), 30, repeat("\xC3\xBC", 30)},
        {"control characters", "A\tB\nC\x7F", 30,
         "A\xEF\xBF\xBD"
         "B\xEF\xBF\xBD"
         "C\xEF\xBF\xBD"},
        {"a cut sequence", "Pad\xE2\x82", 30, "Pad\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a lone continuation byte", "\x80x", 30, "\xEF\xBF\xBDx"},
        {"empty", "", 30, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IWXPresetMenu::displayText(c.name.c_str(), c.maxCharacters), c.shown) << c.what;
    // Program numbers are always shown with two digits, with a leading zero below 10.
    EXPECT_EQ(IWXPresetMenu::numberTextOf(0), "00");
    EXPECT_EQ(IWXPresetMenu::numberTextOf(63), "63");
}

TEST(PresetMenu, TheDisplayFollowsAProgramChangeFromElsewhereOnTheNextIdleTick) {
    OpenEditor editor;
    auto* display = dynamic_cast<IWXPresetMenu*>(editor.controlAt(604, 36));
    ASSERT_NE(display, nullptr);
    // Drawing a frame clears the dirty flag, so any later flag comes from the idle tick.
    editor.ui().drawFrame();
    ASSERT_FALSE(display->IsDirty());
    editor.rz.OnIdle();
    // An idle tick with no change must not mark the display dirty.
    EXPECT_FALSE(display->IsDirty());
    editor.rz.RestorePreset(9);  // as a MIDI program change does
    editor.rz.OnIdle();
    // The change happened outside the editor; the next idle tick notices it and marks the display
    // dirty.
    EXPECT_TRUE(display->IsDirty());
    editor.ui().drawFrame();
    // After the redraw the display shows the new program's number with its leading zero.
    EXPECT_EQ(display->numberText(), "09");
}

}  // namespace
