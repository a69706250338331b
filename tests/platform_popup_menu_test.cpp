// Popup menus: their geometry and keyboard movement as plain arithmetic, then the real thing on
// screen, chosen and dismissed with the mouse and the keys while the test's thread waits in it.

// clang-format off
#include "platform_fixture.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <X11/keysym.h>

#include "Platforms/PopupMenuLayout.h"

namespace {

using namespace platformtest;

// One, Two, a separator, Disabled, Checked (checked), More > (Sub A, Sub B)
void FillMenu(IPopupMenu& menu) {
    menu.AddItem("One");
    menu.AddItem("Two");
    menu.AddSeparator();
    menu.AddItem("Disabled", -1, IPopupMenu::Item::kDisabled);
    menu.AddItem("Checked", -1, IPopupMenu::Item::kChecked);
    // The sub-menu hangs on the More item, so Sub A and Sub B are reached through kMore.
    IPopupMenu* sub = new IPopupMenu;
    sub->AddItem("Sub A");
    sub->AddItem("Sub B");
    menu.AddItem("More", sub);
}
// Item indices in the menu FillMenu builds; index 2 is the separator and has no name here.
constexpr int kOne = 0, kTwo = 1, kDisabled = 3, kChecked = 4, kMore = 5;

// NextSelectable steps from an index in a direction, skipping the separator and the disabled item
// and wrapping at both ends; from -1, nothing selected, down gives the first selectable item and
// up the last.
TEST(PopupMenuLayout, ArrowKeysSkipSeparatorsAndDisabledItemsAndWrap) {
    IPopupMenu menu;
    FillMenu(menu);
    struct Case {
        int from, direction, expected;
    } cases[] = {{-1, 1, kOne},    {kOne, 1, kTwo}, {kTwo, 1, kChecked}, {kChecked, 1, kMore},
                 {kMore, 1, kOne}, {-1, -1, kMore}, {kOne, -1, kMore},   {kChecked, -1, kTwo}};
    // From kTwo downwards, 2 and 3 are skipped to reach kChecked; from kMore downwards it wraps to
    // kOne, and from kOne upwards back to kMore.
    for (const Case& c : cases)
        EXPECT_EQ(PopupMenuLayout::NextSelectable(menu, c.from, c.direction), c.expected)
            << c.from << " " << c.direction;

    // With nothing selectable, or no items at all, the answer is -1.
    IPopupMenu nothingToChoose;
    nothingToChoose.AddSeparator();
    nothingToChoose.AddItem("Off", -1, IPopupMenu::Item::kDisabled);
    EXPECT_EQ(PopupMenuLayout::NextSelectable(nothingToChoose, -1, 1), -1);
    EXPECT_EQ(PopupMenuLayout::NextSelectable(IPopupMenu(), -1, 1), -1);
}

// Place puts a menu of the given size on a 1920 by 1200 screen, below its anchor, or beside it for
// a sub-menu.
TEST(PopupMenuLayout, MenusStayOnTheScreen) {
    struct Case {
        const char* what;
        IRECT anchor;
        float width, height;
        bool beside;
        float x, y;
    } cases[] = {
        {"below its anchor", {100, 100, 150, 120}, 200, 300, false, 100, 120},
        {"above when no room below", {100, 1100, 150, 1120}, 200, 300, false, 100, 800},
        {"shifted left at the right edge", {1850, 100, 1900, 120}, 200, 300, false, 1720, 120},
        {"sub-menu to the right of its item", {500, 200, 700, 222}, 200, 300, true, 700, 200},
        {"sub-menu to the left at the right edge", {1800, 200, 1900, 222}, 200, 300, true, 1600, 200},
        {"sub-menu raised at the bottom", {500, 1100, 700, 1122}, 200, 300, true, 700, 900},
        {"taller than the screen: from the top", {100, 600, 150, 620}, 200, 1500, false, 100, 0},
        {"at the pointer in a corner", {1900, 1190, 1900, 1190}, 200, 300, false, 1720, 890},
    };
    // For example, 1850 + 200 passes 1920, so x becomes 1920 - 200 = 1720; below 1120 there is no
    // room for 300, so the menu goes above at 1100 - 300 = 800; a sub-menu with no room right of
    // 1900 goes left of its item, at 1800 - 200 = 1600, and one at the bottom is raised to 1200 -
    // 300 = 900.
    for (const Case& c : cases) {
        float x = -1, y = -1;
        PopupMenuLayout::Place(c.anchor, c.width, c.height, 1920, 1200, c.beside, x, y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

// Items stack without gaps and scale with the factor, and an over-long label is cut to the maximum
// text width and ends in an ellipsis.
TEST(PopupMenuLayout, ItemsStackAndScaleAndLongTextsAreCut) {
    IPopupMenu menu;
    FillMenu(menu);
    const std::string longText(300, 'W');
    // The long label becomes item 6, after the six items FillMenu adds.
    menu.AddItem(longText.c_str());
    for (float scale : {1.f, 2.f}) {
        const PopupMenuLayout layout(menu, scale);
        EXPECT_EQ(layout.ItemRect(kOne).H(), PopupMenuLayout::kItemHeight * scale);
        EXPECT_EQ(layout.ItemRect(2).H(), PopupMenuLayout::kSeparatorHeight * scale);
        EXPECT_EQ(layout.ItemRect(kTwo).T, layout.ItemRect(kOne).B);
        EXPECT_EQ(layout.ItemAt(10 * scale, layout.ItemRect(kChecked).MH()), kChecked);
        // A point below the last item maps to -1.
        EXPECT_EQ(layout.ItemAt(10 * scale, layout.Height() + 1), -1);
        const std::string& shown = layout.DisplayText(6);
        EXPECT_LT(shown.size(), longText.size());
        EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");  // an ellipsis
        EXPECT_LE(layout.Font().Measure(shown), PopupMenuLayout::kMaxTextWidth * scale);
        // The menu is no wider than the text column, the check and arrow columns and two units
        // more, all scaled.
        EXPECT_LE(layout.Width(),
                  (PopupMenuLayout::kMaxTextWidth + PopupMenuLayout::kCheckColumn + PopupMenuLayout::kArrowColumn + 2) *
                      scale);
    }
}

// The menu opened by a press on a control of the editor, and what it answered.
class PlatformMenu : public EditorFixture {
protected:
    // The opener's rectangle in design units; at scale 1 the clicks at (340, 220) fall inside it.
    static constexpr float kOpenerL = 300, kOpenerT = 200, kOpenerR = 380, kOpenerB = 240;

    PlatformMenu() {
        FillMenu(menu);
        // The control is made when the editor's layout runs, and its pointer is kept so the tests
        // can read what the menu answered.
        extraControls.push_back([this] {
            opener = new ModalOpener(IRECT(kOpenerL, kOpenerT, kOpenerR, kOpenerB), [this](ModalOpener& self) {
                // An empty rectangle anchors the menu at the pointer instead of at the control.
                UI()->CreatePopupMenu(self, menu, anchorAtControl ? self.GetRECT() : IRECT());
            });
            return opener;
        });
    }

    // Opens the menu with a click and runs the script on it; the script gets the menu's window.
    void OpenMenu(const std::function<bool(Display*, Input&, Window)>& script) {
        ASSERT_NE(Open(), 0u);
        const std::vector<Window> before = TopLevelWindows(d);
        InputScript user([&](Display* sd, Input& in) {
            const Window popup = WaitForTopLevel(sd, IsOverrideRedirect, before);
            return popup && script(sd, in, popup);
        });
        // The click goes through the test's own display connection; the test's thread then turns
        // the run loop until the opener is answered, for up to 20 seconds.
        Input(d).Click(editor, 340, 220);
        EXPECT_TRUE(loop.RunUntil([&] { return opener->menuAnswered; }, 20000));
        EXPECT_TRUE(user.Succeeded());
    }

    // Where an item's middle is in its menu window (the menu at screen scale 1).
    static int ItemY(const IPopupMenu& m, int index) {
        return static_cast<int>(PopupMenuLayout(m, 1.f).ItemRect(index).MH());
    }

    IPopupMenu menu;
    ModalOpener* opener = nullptr;
    bool anchorAtControl = true;
};

TEST_F(PlatformMenu, OpensBelowItsControlAndAClickChooses) {
    OpenMenu([this](Display* sd, Input& in, Window popup) {
        int x, y, editorX, editorY;
        WindowOrigin(sd, popup, x, y);
        WindowOrigin(sd, editor, editorX, editorY);
        // At scale 1 the menu's top-left corner must be the editor's origin plus the opener's left
        // and bottom edges, just below the control.
        if (x != editorX + kOpenerL || y != editorY + kOpenerB) return false;
        in.MoveTo(popup, 30, ItemY(menu, kTwo));
        // The hovered item is highlighted.
        if (!WaitUntil([&] { return ColourDistance(Pixel(sd, popup, 8, ItemY(menu, kTwo)), 0x3A6FC4) <= 2; }))
            return false;
        in.Click(popup, 30, ItemY(menu, kTwo));
        return true;
    });
    EXPECT_EQ(opener->chosenMenu, &menu);
    EXPECT_EQ(opener->chosenIndex, kTwo);
}

// At scale 2 the opener covers 600 to 760 by 400 to 480 window pixels, so a click at (680, 440)
// hits it and the menu goes to (600, 480); unanchored at scale 1, it opens at the click itself,
// (350, 225).
TEST_F(PlatformMenu, AnchorsFollowTheScaleAndNoAnchorMeansThePointer) {
    struct Case {
        float scale;
        bool anchored;
        int clickX, clickY;  // window pixels, on the opener
        int menuX, menuY;    // where the menu's top-left corner goes, from the editor's
    } cases[] = {{2.f, true, 680, 440, 600, 480}, {1.f, false, 350, 225, 350, 225}};
    ASSERT_NE(Open(), 0u);
    for (const Case& c : cases) {
        UI()->Resize(400, 300, c.scale);
        anchorAtControl = c.anchored;
        opener->menuAnswered = false;
        loop.RunFor(450);  // the new size is drawn, and the click is no double-click
        const std::vector<Window> before = TopLevelWindows(d);
        InputScript user([&](Display* sd, Input& in) {
            const Window popup = WaitForTopLevel(sd, IsOverrideRedirect, before);
            int x = 0, y = 0, editorX = 0, editorY = 0;
            WindowOrigin(sd, popup, x, y);
            WindowOrigin(sd, editor, editorX, editorY);
            // Escape is pressed before the result is returned, so the menu closes in every case
            // and the wait below can end.
            in.Key(XK_Escape);
            return popup && x - editorX == c.menuX && y - editorY == c.menuY;
        });
        Input(d).Click(editor, c.clickX, c.clickY);
        EXPECT_TRUE(loop.RunUntil([&] { return opener->menuAnswered; }, 20000)) << c.scale;
        EXPECT_TRUE(user.Succeeded()) << c.scale << " " << c.anchored;
    }
}

// Hovering More opens its sub-menu as another override-redirect window; a click on Sub B answers
// with the sub-menu and index 1, and the sub-menu records that choice itself.
TEST_F(PlatformMenu, SubMenusOpenOnHoverAndAnswerWithTheSubMenu) {
    IPopupMenu* sub = menu.GetItem(kMore)->GetSubmenu();
    OpenMenu([&](Display* sd, Input& in, Window popup) {
        // Windows are listed with the main menu open, so the sub-menu shows up as the next new
        // one.
        const std::vector<Window> withMenu = TopLevelWindows(sd);
        in.MoveTo(popup, 30, ItemY(menu, kMore));
        const Window subWindow = WaitForTopLevel(sd, IsOverrideRedirect, withMenu);
        if (!subWindow) return false;
        in.MoveTo(subWindow, 30, ItemY(*sub, 1));
        in.Click(subWindow, 30, ItemY(*sub, 1));
        return true;
    });
    EXPECT_EQ(opener->chosenMenu, sub);
    EXPECT_EQ(opener->chosenIndex, 1);
    EXPECT_EQ(sub->GetChosenItemIdx(), 1);
}

// From nothing selected, Down three times gives One, Two, then Checked; Up wraps to More, Right
// enters its sub-menu on Sub A and Down moves to Sub B; Left returns to More, so Up reaches
// Checked; Return on More opens the sub-menu and a second Return chooses Sub A; Escape answers
// with no menu and -1.
TEST_F(PlatformMenu, KeysMoveChooseAndEnterSubMenus) {
    IPopupMenu* sub = menu.GetItem(kMore)->GetSubmenu();
    struct Case {
        const char* what;
        std::vector<KeySym> keys;
        IPopupMenu* menu;
        int index;
    } cases[] = {
        {"down past the separator and the disabled item", {XK_Down, XK_Down, XK_Down, XK_Return}, &menu, kChecked},
        {"up wraps to the last, right enters its sub-menu", {XK_Up, XK_Right, XK_Down, XK_Return}, sub, 1},
        {"left leaves the sub-menu", {XK_Up, XK_Right, XK_Left, XK_Up, XK_Return}, &menu, kChecked},
        {"enter on a sub-menu item opens it", {XK_Up, XK_Return, XK_Return}, sub, 0},
        {"escape dismisses", {XK_Down, XK_Escape}, nullptr, -1},
    };
    ASSERT_NE(Open(), 0u);
    for (const Case& c : cases) {
        opener->menuAnswered = false;
        const std::vector<Window> before = TopLevelWindows(d);
        InputScript user([&](Display* sd, Input& in) {
            // Keys are pressed only once the menu window exists, so none is lost before the menu
            // can take it.
            if (!WaitForTopLevel(sd, IsOverrideRedirect, before)) return false;
            for (KeySym key : c.keys) {
                in.Key(key);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a sub-menu opens between keys
            }
            return true;
        });
        Input(d).Click(editor, 340, 220);
        EXPECT_TRUE(loop.RunUntil([&] { return opener->menuAnswered; }, 20000)) << c.what;
        EXPECT_TRUE(user.Succeeded()) << c.what;
        EXPECT_EQ(opener->chosenMenu, c.menu) << c.what;
        EXPECT_EQ(opener->chosenIndex, c.index) << c.what;
        loop.RunFor(450);  // the next opening click is no double-click
    }
}

// A click on the recorder at (250, 150) dismisses the menu without a chosen menu and must not
// reach the recorder as a press.
TEST_F(PlatformMenu, AClickOutsideDismissesAndReachesNoControl) {
    OpenMenu([this](Display*, Input& in, Window) {
        in.Click(editor, 250, 150);  // on the recorder
        return true;
    });
    EXPECT_EQ(opener->chosenMenu, nullptr);
    loop.RunFor(50);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("down", 0) == 0; }), 0);
    // And the menu's windows are gone.
    EXPECT_TRUE(WaitUntil([&] {
        // No override-redirect top-level window, the kind the menus are found by, may remain.
        for (Window w : TopLevelWindows(d))
            if (IsOverrideRedirect(d, w)) return false;
        return true;
    }));
}

// Clicks on Disabled and on the separator at index 2 choose nothing and leave the menu open, so
// Escape has to close it, and the chosen index stays -1.
TEST_F(PlatformMenu, DisabledItemsAndSeparatorsAreNotChosen) {
    OpenMenu([this](Display*, Input& in, Window popup) {
        in.Click(popup, 30, ItemY(menu, kDisabled));
        in.Click(popup, 30, ItemY(menu, 2));
        // Gives the two clicks time to be handled before Escape closes the menu.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        in.Key(XK_Escape);
        return true;
    });
    EXPECT_EQ(opener->chosenMenu, nullptr);
    EXPECT_EQ(menu.GetChosenItemIdx(), -1);
}

}  // namespace
