// The editor of the built bundle in a host's window under X, played with real input through XTest
// at the layout's positions scaled to the window (a click lands a few units inside a control's
// top-left corner): what reaches the host, what the window shows, and the program it selects.

#include "host_editor_window.h"

namespace {

using namespace hosteditor;

TEST_F(EditorInHost, OpensAtTheRememberedSizeWithThePictureDrawn) {
    EXPECT_EQ(window->getWidth(), 680);
    EXPECT_EQ(window->getHeight(), 496);
    // The background and a knob are drawn: the window is not of one colour.
    const std::vector<uint32_t> shown = pixels(0, 0, 1360, 992);
    int differing = 0;
    for (uint32_t p : shown) differing += xdisplay::ColourDistance(p, shown.front()) > 32;
    EXPECT_GT(differing, static_cast<int>(shown.size()) / 4);
}

TEST_F(EditorInHost, EachControlReachesTheHostAsItsKindOfEdit) {
    struct Case {
        const char* what;
        int x, y;      // the control's top-left corner
        int toX, toY;  // where a drag ends; the press point again for a click
        int w, h;      // the control's size
        Vst::ParamID id;
        bool gesture;  // begin, values, end; else one value alone
        double last;   // the last value sent; negative when it only has to change
    };
    const Case kCases[] = {
        {"kick button", 104, 128, 104 + kInside, 128 + kInside, 64, 44, kChorusPhaseEnsemble, false, 1.0},
        {"switch", 64, 496, 64 + kInside, 496 + kInside, 56, 104, kPercSustain, true, 1.0},
        {"knob dragged up", 544, 480, 544 + kInside, 380, 80, 80, kPercTremoloSpeed, true, -1.0},
        {"fader dragged above its track", 958, 132, 958 + kInside, 40, 60, 184, kVolumePercussive, true, 1.0},
        {"fader dragged below its track", 1070, 132, 1070 + kInside, 960, 60, 184, kVolumeEnsemble, true, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        plugin.handler().clear();
        const double before = plugin.getParamNormalized(c.id);
        const std::vector<uint32_t> shownBefore = pixels(c.x, c.y, c.x + c.w, c.y + c.h);
        if (c.toX == c.x + kInside && c.toY == c.y + kInside)
            click(c.x, c.y);
        else
            drag(c.x, c.y, c.toX, c.toY);
        const std::vector<Edit> edits = editsOf(c.id);
        ASSERT_FALSE(edits.empty());
        if (c.gesture) {
            ASSERT_GE(edits.size(), 3u);
            EXPECT_EQ(edits.front().kind, EditKind::Begin);
            EXPECT_EQ(edits.back().kind, EditKind::End);
            for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, EditKind::Perform);
        } else {
            ASSERT_EQ(edits.size(), 1u);
            EXPECT_EQ(edits[0].kind, EditKind::Perform);
        }
        const double last = edits[c.gesture ? edits.size() - 2 : 0].value;
        if (c.last >= 0.0)
            EXPECT_EQ(last, c.last);
        else
            EXPECT_NE(last, before);
        EXPECT_EQ(plugin.getParamNormalized(c.id), last);
        EXPECT_NE(pixels(c.x, c.y, c.x + c.w, c.y + c.h), shownBefore);
    }
}

int greenPixels(const std::vector<uint32_t>& shown) {
    int count = 0;
    for (uint32_t p : shown) count += xdisplay::ColourDistance(p, 0x40FF40) < 48;
    return count;
}

TEST_F(EditorInHost, AHoveredKnobShowsItsValueUntilThePointerLeaves) {
    input.MoveTo(win(), at(680 + 30), at(680 + 30));
    ASSERT_TRUE(waitFor([&] { return greenPixels(pixels(680, 680, 744, 744)) > 0; }));
    input.MoveTo(win(), at(20), at(20));
    EXPECT_TRUE(waitFor([&] { return greenPixels(pixels(680, 680, 744, 744)) == 0; }));
}

TEST_F(EditorInHost, PreviousFromTheFirstProgramGivesTheLastAndNextWrapsBack) {
    ASSERT_EQ(program().first, 0);
    const std::vector<uint32_t> display = pixels(604, 36, 1088, 76);
    click(556, 34);
    EXPECT_EQ(program().first, 63);
    EXPECT_NE(pixels(604, 36, 1088, 76), display);
    click(656, 34);
    EXPECT_EQ(program().first, 0);
}

TEST_F(EditorInHost, ChangesFromTheHostShowOnTheControls) {
    struct Case {
        const char* what;
        int x, y;
        Vst::ParamID id;
        double value;
    };
    // A DAW shows automation through the controller; processing alone only sets the sound.
    const Case kCases[] = {
        {"knob", 680, 680, kVolumeBrass, 0.1},
        {"kick button", 104, 128, kChorusPhaseEnsemble, 1.0},
        {"switch", 672, 496, 20, 1.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> before = pixels(c.x, c.y, c.x + 40, c.y + 40);
        ASSERT_EQ(plugin.setParamNormalized(c.id, c.value), kResultOk);
        EXPECT_TRUE(waitFor([&] { return pixels(c.x, c.y, c.x + 40, c.y + 40) != before; }));
    }
}

TEST_F(EditorInHost, TheLearnSwitchShowsItsModeAfterARightClick) {
    const std::vector<uint32_t> learn = pixels(1200, 34, 1280, 78);
    click(1200, 34, 3);
    const std::vector<uint32_t> unlearn = pixels(1200, 34, 1280, 78);
    EXPECT_NE(unlearn, learn);
    click(1200, 34, 3);
    EXPECT_EQ(pixels(1200, 34, 1280, 78), learn);
}

// The menu holds the host's thread in its own loop: a script on a connection of its own waits for
// it and dismisses it with Escape.
TEST_F(EditorInHost, TheProgramMenuOpensOnTheNumberAndADismissedMenuChangesNothing) {
    const std::vector<Window> before = xdisplay::TopLevelWindows(display);
    xdisplay::InputScript script([&](Display* d, xdisplay::Input& keys) {
        const Window menu = xdisplay::WaitForTopLevel(d, xdisplay::IsOverrideRedirect, before);
        if (!menu) return false;
        keys.Key(XK_Escape);
        return true;
    });
    click(604, 36);
    EXPECT_TRUE(script.Succeeded());
    settle();
    EXPECT_EQ(program().first, 0);
}

TEST_F(EditorInHost, ARenameOfFortyCharactersStoresTwentySeven) {
    const std::string typed(40, 'q');
    xdisplay::InputScript script([&](Display*, xdisplay::Input& keys) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keys.Type(typed);
        keys.Key(XK_Return);
        return true;
    });
    click(704, 36);
    EXPECT_TRUE(waitFor([&] { return program().second == typed.substr(0, 27); })) << program().second;
    EXPECT_TRUE(script.Succeeded());
}

}  // namespace
