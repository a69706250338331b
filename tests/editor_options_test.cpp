// The options menu and the window sizes, driven through the editor's drawing context as a user's
// presses would reach them: what the menu offers, which items are disabled or checked as the
// instrument changes, the six sizes from both menus, and saving the window size.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor_options_session.h"
#include "makersite.h"

namespace {

using editortest::EditorSession;
using editortest::MenuShown;
using iplug::igraphics::ECursor;
using iplug::igraphics::IRECT;
using Item = iplug::igraphics::IPopupMenu::Item;

// Returns the first item whose text matches exactly. When none does, it records a non-fatal
// failure and returns a placeholder whose text is "<missing>", so the caller's flag checks still
// run and report against it.
const MenuShown::Item& itemNamed(const std::vector<MenuShown::Item>& items, const std::string& text) {
    for (const MenuShown::Item& item : items)
        if (item.text == text) return item;
    // Static so the returned reference outlives the call; every miss shares it.
    static const MenuShown::Item missing{"<missing>", -1, {}};
    ADD_FAILURE() << "no item " << text;
    return missing;
}

// An empty choice path opens the options menu and picks nothing; lastMenu() then holds the menu as
// it was shown.
TEST(OptionsMenu, OffersEveryCommandAtItsPositionWithItsSubMenus) {
    EditorSession editor;
    editor.choose({});
    const std::vector<MenuShown::Item>& items = editor.lastMenu().items;

    // Top-level labels in display order, with an empty string standing for a separator; the File::
    // positions used in these tests index into this same order.
    const char* const kTop[] = {"Copy Program",
                                "Paste Program",
                                "Init Program",
                                "",
                                "Load Program",
                                "Save Program",
                                "Load Bank",
                                "Save Bank",
                                "",
                                "Select Startup Bank",
                                "Load Startup Bank",
                                "Unselect Startup Bank",
                                "",
                                "Default Path for Program Files...",
                                "Global MIDI Settings...",
                                "Reload Configuration",
                                "Save Configuration",
                                "",
                                "Window Size",
                                "Save Window Size",
                                "",
                                "Go Online..."};
    // Fatal here so the loop below never indexes past either list.
    ASSERT_EQ(items.size(), std::size(kTop));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const bool separator = *kTop[i] == '\0';
        // Only the separator bit is compared here; the disabled and checked flags are checked by
        // the next test.
        EXPECT_EQ((items[i].flags & Item::kSeparator) != 0, separator);
        if (!separator) {
            EXPECT_EQ(items[i].text, kTop[i]);
        }
    }

    struct SubMenu {
        int position;
        std::vector<std::string> texts;
    };
    // Each submenu is found by its top-level position and compared by its labels in order. The
    // site entry's label comes from makersite::kName, so the test follows that constant.
    const SubMenu kSubMenus[] = {
        {File::kGlobalMidiSettings, {"MIDI Thru", "Ignore Program Change"}},
        {File::kWindowSize, {"50%", "75%", "100%", "200%", "400%", "800%"}},
        {File::kGoOnline, {"Check Online for Update", makersite::kName}},
    };
    for (const SubMenu& sub : kSubMenus) {
        SCOPED_TRACE(sub.position);
        std::vector<std::string> texts;
        for (const MenuShown::Item& item : items[sub.position].submenu) texts.push_back(item.text);
        EXPECT_EQ(texts, sub.texts);
    }
    // The menu opens at the pointer.
    const IRECT anchor = editor.record.menuAnchors.back();
    EXPECT_EQ(anchor,
              IRECT(editortest::kOptionsX, editortest::kOptionsY, editortest::kOptionsX, editortest::kOptionsY));
}

// Each step acts through the menu, then the next press shows the state it left.
TEST(OptionsMenu, EnabledItemsAndCheckMarksFollowTheInstrument) {
    EditorSession editor;
    // A bank file under the test home, given to the file dialog that Select Startup Bank opens.
    const std::string bank = editor.home.path() + "/banks/live.fxb";
    // One row per action. It holds the choice path to take (empty means no action), the answers
    // queued for any file dialog or yes/no box the action raises, and the menu flags, instrument
    // settings and INI text expected afterwards. "<missing>" is what the rows expect before a
    // setting has ever been written.
    struct Step {
        const char* what;
        std::vector<std::string> choice;
        const char* fileAnswer;  // nullptr: no dialog
        int boxAnswer;           // 0: no question
        bool pasteEnabled, startupItemsEnabled, midiThruChecked, ignoreChecked;
        const char* midiThruKey;
        const char* ignoreKey;
    };
    // Rows build on one another and must stay in this order. Paste is enabled only after Copy, and
    // the startup items only while a bank is selected. Choosing MIDI Thru a second time unchecks
    // it and writes "false" rather than removing the key. Unselect needs a kYES answer to its
    // question.
    const Step kSteps[] = {
        {"fresh instrument", {}, nullptr, 0, false, false, false, false, "<missing>", "<missing>"},
        {"copy", {"Copy Program"}, nullptr, 0, true, false, false, false, "<missing>", "<missing>"},
        {"select startup bank",
         {"Select Startup Bank"},
         bank.c_str(),
         0,
         true,
         true,
         false,
         false,
         "<missing>",
         "<missing>"},
        {"MIDI Thru once",
         {"Global MIDI Settings...", "MIDI Thru"},
         nullptr,
         0,
         true,
         true,
         true,
         false,
         "true",
         "<missing>"},
        {"Ignore Program Change once",
         {"Global MIDI Settings...", "Ignore Program Change"},
         nullptr,
         0,
         true,
         true,
         true,
         true,
         "true",
         "true"},
        {"MIDI Thru twice",
         {"Global MIDI Settings...", "MIDI Thru"},
         nullptr,
         0,
         true,
         true,
         false,
         true,
         "false",
         "true"},
        {"unselect startup bank",
         {"Unselect Startup Bank"},
         nullptr,
         iplug::igraphics::kYES,
         true,
         false,
         false,
         true,
         "false",
         "true"},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        // Answers are queued before the choice so the dialog the command opens finds them waiting.
        if (step.fileAnswer) editor.script.fileAnswers.push_back(step.fileAnswer);
        if (step.boxAnswer) editor.script.boxAnswers.push_back(step.boxAnswer);
        if (!step.choice.empty()) editor.choose(step.choice);
        // A second, empty choice reopens the menu to read the state the action left.
        editor.choose({});
        const std::vector<MenuShown::Item>& items = editor.lastMenu().items;
        // Exact equality, so an enabled item must carry no flag at all, not even a check.
        EXPECT_EQ(items[File::kPasteProgram].flags, step.pasteEnabled ? Item::kNoFlags : Item::kDisabled);
        for (int startupItem : {File::kLoadStartupBank, File::kUnselectStartupBank})
            EXPECT_EQ(items[startupItem].flags, step.startupItemsEnabled ? Item::kNoFlags : Item::kDisabled);
        // Every other non-separator position, which means all except Paste and the two startup
        // items; these stay flagless in every step.
        for (int other : {0, 2, 4, 5, 6, 7, 9, 13, 14, 15, 16, 18, 19, 21}) EXPECT_EQ(items[other].flags, 0) << other;
        const std::vector<MenuShown::Item>& midi = items[File::kGlobalMidiSettings].submenu;
        EXPECT_EQ(itemNamed(midi, "MIDI Thru").flags, step.midiThruChecked ? Item::kChecked : Item::kNoFlags);
        EXPECT_EQ(itemNamed(midi, "Ignore Program Change").flags, step.ignoreChecked ? Item::kChecked : Item::kNoFlags);
        // After each step, the menu's check marks, the instrument's getters and the "MIDI Global"
        // section of the INI file must all agree.
        EXPECT_EQ(editor.rz->midiThru(), step.midiThruChecked);
        EXPECT_EQ(editor.rz->ignoreProgramChange(), step.ignoreChecked);
        EXPECT_EQ(editor.configKey("MIDI Global", "MIDI Thru"), step.midiThruKey);
        EXPECT_EQ(editor.configKey("MIDI Global", "Ignore Program Change"), step.ignoreKey);
    }
    // Both queues empty shows that each command used every answer its row queued.
    EXPECT_TRUE(editor.script.boxAnswers.empty());
    EXPECT_TRUE(editor.script.fileAnswers.empty());
}

// The true argument presses with the right button, as press() does on the background; the options
// button opens its menu for that button too.
TEST(OptionsMenu, AnyButtonOpensItAndThePointerBecomesAHandOverTheButton) {
    EditorSession editor;
    editor.ui().EnableMouseOver(true);
    editor.choose({}, true);
    EXPECT_EQ(editor.record.menus.size(), 1u);

    // Cleared so only the cursors set by the two hover moves below are compared: a hand over the
    // button, then an arrow over the background.
    editor.record.cursors.clear();
    editor.ui().OnMouseOver(editortest::kOptionsX, editortest::kOptionsY, {});
    editor.ui().OnMouseOver(editortest::kBackgroundX, editortest::kBackgroundY, {});
    EXPECT_EQ(editor.record.cursors, (std::vector<ECursor>{ECursor::HAND, ECursor::ARROW}));
}

TEST(OptionsMenu, TheWebSiteItemOpensTheMakersHomePage) {
    EditorSession editor;
    editor.choose({"Go Online...", makersite::kName});
    EXPECT_EQ(editor.record.urls, std::vector<std::string>{makersite::kHomePageURL});
    // No message box comes up on the way to the browser.
    EXPECT_TRUE(editor.record.boxes.empty());
}

// One window size: its enum value, its labels in the options submenu and in the background menu,
// and the draw scale and window pixels expected. The percent labels are not the scale: 100% draws
// at 0.5 into 680×496.
struct SizeCase {
    GUI::GUISize size;
    const char* optionsLabel;
    const char* contextLabel;
    float scale;
    int width, height;
};

// Indexed by GUI::GUISize (kSizeCases[GUI::k100Percent]), so rows must follow the enum order.
// Width and height are 1360×992 times the scale with the fraction dropped: 200% gives 1360 ×
// 0.70710677 ≈ 961.67, listed as 961.
constexpr SizeCase kSizeCases[] = {
    {GUI::k50Percent, "50%", "Set Windows Size to 50%", 0.25f, 340, 248},
    {GUI::k75Percent, "75%", "Set Windows Size to 75%", 0.375f, 510, 372},
    {GUI::k100Percent, "100%", "Set Windows Size to 100%", 0.5f, 680, 496},
    {GUI::k200Percent, "200%", "Set Windows Size to 200%", 0.70710677f, 961, 701},
    {GUI::k400Percent, "400%", "Set Windows Size to 400%", 1.0f, 1360, 992},
    {GUI::k800Percent, "800%", "Set Windows Size to 800%", 2.0f, 2720, 1984},
};

// Exact float comparisons: the drawing context's scale and the scale the instrument remembers must
// both equal the row's value.
void expectWindow(const EditorSession& editor, const SizeCase& c) {
    EXPECT_EQ(editor.ui().WindowWidth(), c.width);
    EXPECT_EQ(editor.ui().WindowHeight(), c.height);
    EXPECT_EQ(editor.ui().GetDrawScale(), c.scale);
    EXPECT_EQ(editor.rz->windowScale(), c.scale);
}

TEST(WindowSize, EachSizeFromEitherMenuGivesItsWindowAndIsRemembered) {
    EditorSession editor;
    expectWindow(editor, kSizeCases[GUI::k100Percent]);
    // Smallest to largest and back to the second smallest, so that every choice is a change.
    std::vector<SizeCase> order(std::begin(kSizeCases), std::end(kSizeCases));
    // The order becomes 50, 75, 100, 200, 400, 800, 400, 200, 100, 75. The second pass starts from
    // 75% and begins with 50%, so no choice ever repeats the current size.
    order.insert(order.end(), std::rbegin(kSizeCases) + 1, std::rend(kSizeCases) - 1);
    for (bool fromContextMenu : {false, true}) {
        for (const SizeCase& c : order) {
            SCOPED_TRACE(std::string(fromContextMenu ? c.contextLabel : c.optionsLabel));
            // Counting platform resizes per choice shows that each change reaches the host window
            // exactly once.
            const int resizesBefore = editor.record.platformResizes;
            if (fromContextMenu) {
                // The context menu's answer is queued before the right press that opens it.
                editor.script.menuAnswers.push_back(rztest::ChoosePath({c.contextLabel}));
                editor.press(editortest::kBackgroundX, editortest::kBackgroundY, true);
            } else {
                editor.choose({"Window Size", c.optionsLabel});
            }
            expectWindow(editor, c);
            EXPECT_EQ(editor.record.platformResizes, resizesBefore + 1);
        }
    }
    // The largest size again changes nothing.
    editor.choose({"Window Size", "800%"});
    editor.choose({"Window Size", "800%"});
    const int resizes = editor.record.platformResizes;
    editor.choose({"Window Size", "800%"});
    EXPECT_EQ(editor.record.platformResizes, resizes);
    expectWindow(editor, kSizeCases[GUI::k800Percent]);
}

// With the editor closed, resizeUI only records the scale (1.0 for 400%); open() then builds the
// window at that size.
TEST(WindowSize, ChosenWhileTheEditorIsClosedItAppliesAtTheNextOpening) {
    EditorSession editor;
    editor.close();
    editor.rz->resizeUI(GUI::k400Percent);
    EXPECT_EQ(editor.rz->windowScale(), 1.0f);
    editor.open();
    expectWindow(editor, kSizeCases[GUI::k400Percent]);
}

// Enum values outside the six sizes, and scales that are zero, negative, NaN or infinite, are all
// ignored. The window, draw scale, remembered scale and resize count stay as the 75% choice left
// them.
TEST(WindowSize, AnythingButOneOfTheSixSizesOrAPositiveScaleChangesNothing) {
    EditorSession editor;
    editor.rz->resizeUI(GUI::k75Percent);
    const int resizes = editor.record.platformResizes;
    for (int size : {-1, static_cast<int>(GUI::kNumSizes), 100, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(size);
        editor.rz->resizeUI(static_cast<GUI::GUISize>(size));
        expectWindow(editor, kSizeCases[GUI::k75Percent]);
    }
    for (float scale : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        editor.rz->resizeUI(scale);
        expectWindow(editor, kSizeCases[GUI::k75Percent]);
    }
    EXPECT_EQ(editor.record.platformResizes, resizes);
}

// A scale of 3.0 is drawn at 2.0, the 800% scale, while windowScale() keeps 3.0 as asked.
TEST(WindowSize, AScaleBeyondTheLimitsIsDrawnClampedButRememberedAsAsked) {
    EditorSession editor;
    editor.rz->resizeUI(3.0f);
    EXPECT_EQ(editor.ui().GetDrawScale(), 2.0f);
    EXPECT_EQ(editor.rz->windowScale(), 3.0f);
}

// The corner resizer changes only the open editor's scale; saving stores that scale.
TEST(WindowSize, SaveWindowSizeWritesTheEditorsCurrentScaleFromEitherMenu) {
    // Each route resizes the editor to a scale neither menu offers, then saves from one menu.
    // `written` is the INI text expected, with six decimals, so 0.8f reads "0.800000".
    struct Route {
        const char* what;
        bool contextMenu;
        float draggedScale;
        const char* written;
    };
    const Route kRoutes[] = {
        {"options menu", false, 0.8f, "0.800000"},
        {"background menu", true, 1.234567f, "1.234567"},
    };
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.what);
        EditorSession editor;
        // Resizes the drawing context directly at the layout's base size, as the corner resizer
        // does.
        editor.ui().Resize(layout::kWidth, layout::kHeight, route.draggedScale);
        if (route.contextMenu) {
            editor.script.menuAnswers.push_back(rztest::ChoosePath({"Save Window Size"}));
            editor.press(editortest::kBackgroundX, editortest::kBackgroundY, true);
        } else {
            editor.choose({"Save Window Size"});
        }
        EXPECT_EQ(editor.configKey("Editor", "Scale"), route.written);
        // Saving stores the drawn scale in the file but leaves the remembered scale at its
        // default.
        EXPECT_EQ(editor.rz->windowScale(), RZ::kDefaultWindowScale);
        // Exactly one OK box confirms the save and names the configuration file.
        ASSERT_EQ(editor.record.boxes.size(), 1u);
        EXPECT_EQ(editor.record.boxes[0].title, "Save Window Size");
        EXPECT_EQ(editor.record.boxes[0].text,
                  "The current window size was saved to the INI configuration file:\n" + editor.home.configFile());
        EXPECT_EQ(editor.record.boxes[0].type, iplug::igraphics::kMB_OK);
    }
}

// A left press on the background opens nothing. A right press with an empty answer opens the menu,
// then dismisses it.
TEST(WindowSize, TheBackgroundOpensItsMenuOnlyForTheRightButton) {
    EditorSession editor;
    editor.press(editortest::kBackgroundX, editortest::kBackgroundY, false);
    EXPECT_TRUE(editor.record.menus.empty());

    editor.script.menuAnswers.push_back(rztest::ChoosePath({}));
    editor.press(editortest::kBackgroundX, editortest::kBackgroundY, true);
    ASSERT_EQ(editor.record.menus.size(), 1u);
    std::vector<std::string> texts;
    for (const MenuShown::Item& item : editor.record.menus[0].items) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Set Windows Size to 50%", "Set Windows Size to 75%",
                                               "Set Windows Size to 100%", "Set Windows Size to 200%",
                                               "Set Windows Size to 400%", "Set Windows Size to 800%", "",
                                               "Save Window Size"}));
    // The seventh entry is a separator and carries no other flag.
    EXPECT_EQ(editor.record.menus[0].items[6].flags, Item::kSeparator);
    EXPECT_EQ(editor.record.menuAnchors[0], IRECT(editortest::kBackgroundX, editortest::kBackgroundY,
                                                  editortest::kBackgroundX, editortest::kBackgroundY));
    // Dismissed: nothing changed.
    expectWindow(editor, kSizeCases[GUI::k100Percent]);
}

// Reading the configuration again resizes the open editor to the scale it holds.
TEST(WindowSize, ReloadingTheConfigurationAppliesItsScaleToTheOpenEditor) {
    EditorSession editor;
    // Scale 1.000000 is the 400% row, so after the confirmed reload the open window must be
    // 1360×992, drawn at 1.0.
    ConfigHome::writeFile(editor.home.configFile(), "[Editor]\nScale=1.000000\n");
    // Reload asks for confirmation first; kYES lets it go ahead.
    editor.script.boxAnswers.push_back(iplug::igraphics::kYES);
    editor.choose({"Reload Configuration"});
    expectWindow(editor, kSizeCases[GUI::k400Percent]);
}

}  // namespace
