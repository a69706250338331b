// The editor's X11 window: opening inside the host's window and closing without leftovers, real
// input reaching the right control in design units, what the screen shows, resizing, and the
// host window or the server going away under it.

// clang-format off
#include "platform_fixture.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "Platforms/XKeyTranslation.h"

namespace {

using namespace platformtest;

using PlatformWindow = EditorFixture;

TEST_F(PlatformWindow, OpensAsAMappedEmbeddableChildAndClosesWithoutLeftovers) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(Open(), 0u) << "round " << round;
        EXPECT_EQ(ChildrenOf(parent), std::vector<Window>{editor});
        EXPECT_TRUE(IsShown(d, editor));
        int width = 0, height = 0;
        WindowSize(d, editor, width, height);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 300);

        // The window must carry an _XEMBED_INFO property so a host can embed it; it is read back
        // as two longs, which Xlib returns for format-32 data even where long is 64 bits.
        const Atom xembed = XInternAtom(d, "_XEMBED_INFO", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(d, editor, xembed, 0, 2, False, xembed, &type, &format, &count, &after, &data),
                  Success);
        ASSERT_EQ(count, 2u);
        const long* info = reinterpret_cast<const long*>(data);
        EXPECT_EQ(info[0], 0);  // version
        EXPECT_EQ(info[1], 1);  // mapped
        XFree(data);
        // Checked before the close, so the drop to zero below shows that closing releases both the
        // connection and the timer.
        EXPECT_EQ(loop.ActiveHandles(), 2);  // the connection and the frame timer

        // XSync makes the server finish the destroy before its children are queried; without it a
        // stale child could still be listed. The second round shows that a closed editor can be
        // opened again on the same parent.
        delegate.CloseWindow();
        XSync(d, False);
        EXPECT_TRUE(ChildrenOf(parent).empty());
        EXPECT_EQ(loop.ActiveHandles(), 0);
    }
}

TEST_F(PlatformWindow, NothingOpensWithoutRunLoopDisplayOrParent) {
    // The graphics is built by hand rather than through Open, so each case can set the run loop,
    // parent and display itself and expect OpenWindow to return null.
    IGraphics* g = MakeGraphics(delegate, 400, 300, 60, 1.f);
    struct Case {
        const char* what;
        bool withLoop;
        Window parentWindow;
        const char* display;
    } cases[] = {
        {"no run loop", false, parent, nullptr},
        {"no parent", true, 0, nullptr},
        {"a parent that does not exist", true, 0x3FFFFF0, nullptr},
        {"no display", true, parent, ":4097"},
    };
    // The real display name is kept so that each case restores it, and the "no display" case
    // cannot leak into the next ones.
    const std::string display = std::getenv("DISPLAY");
    for (const Case& c : cases) {
        if (c.display) setenv("DISPLAY", c.display, 1);
        g->SetRunLoop(c.withLoop ? &loop : nullptr);
        EXPECT_EQ(g->OpenWindow(reinterpret_cast<void*>(c.parentWindow)), nullptr) << c.what;
        EXPECT_FALSE(g->WindowIsOpen()) << c.what;
        EXPECT_EQ(loop.ActiveHandles(), 0) << c.what;
        setenv("DISPLAY", display.c_str(), 1);
    }
    // After every failed open the parent must still have no child window.
    delete g;
    EXPECT_TRUE(ChildrenOf(parent).empty());
}

TEST_F(PlatformWindow, ScreenShowsTheControlsAndFollowsTheirValues) {
    ASSERT_NE(Open(), 0u);
    // Three probes: the switch at the top left, the recorder in the middle and the bare background
    // in the far corner of the 400 by 300 window.
    EXPECT_TRUE(ShowsColour(30, 25, kSwitchOff));
    EXPECT_TRUE(ShowsColour(250, 150, 0x0000FF));  // the recorder
    EXPECT_TRUE(ShowsColour(390, 290, kBackground));

    // A change from the host moves the switch; the next frame shows it.
    UI()->SetControlValueFromDelegate(kSwitchParam, 1.0);
    EXPECT_TRUE(ShowsColour(30, 25, kSwitchOn));
}

TEST_F(PlatformWindow, ClickAndDragReachTheControlsUnderThePointer) {
    ASSERT_NE(Open(), 0u);
    Input input(d);
    input.Click(editor, 30, 25);
    // The click must reach the delegate as a parameter change, not only redraw the switch.
    ASSERT_TRUE(loop.RunUntil([&] { return delegate.GetParam(kSwitchParam)->Value() == 1.0; }));
    EXPECT_TRUE(ShowsColour(30, 25, kSwitchOn));

    // Dragging the knob up by 80 pixels over its 40 pixels at gearing 4 moves it by a half.
    input.Drag(editor, 120, 50, 120, -30);
    ASSERT_TRUE(loop.RunUntil([&] { return delegate.GetParam(kKnobParam)->Value() > 0.49; }))
        << delegate.GetParam(kKnobParam)->Value() << " " << delegate.edits.size();
    EXPECT_NEAR(delegate.GetParam(kKnobParam)->Value(), 0.5, 0.02);
    // At 0.5 across 11 frames the knob shows index 5, whose colour has 5 * 20 in the green byte
    // and 0x40 in blue.
    EXPECT_TRUE(ShowsColour(120, 40, 5u * 20u << 8 | 0x40));  // frame 6 of 11
    EXPECT_FALSE(delegate.edits.empty());
    // A drag must open its edits with a begin ('B') and close them with an end ('E').
    EXPECT_EQ(delegate.edits.front().kind, 'B');
    EXPECT_EQ(delegate.edits.back().kind, 'E');
}

TEST_F(PlatformWindow, PointerEventsArriveInDesignUnitsWithTheirButtonsAndModifiers) {
    struct Step {
        const char* what;
        std::function<void(Input&, Window)> act;
        std::vector<std::string> expected;
    } steps[] = {
        {"left click", [](Input& in, Window w) { in.Click(w, 210, 120); }, {"down 210,120 L", "up 210,120 L"}},
        {"right click", [](Input& in, Window w) { in.Click(w, 220, 130, 3); }, {"down 220,130 R", "up 220,130 R"}},
        {"shift click",
         [](Input& in, Window w) {
             in.MoveTo(w, 230, 140);
             // Shift is held through the XTest extension between press and release, so both the
             // down and the up entries carry the S flag.
             XTestFakeKeyEvent(TestDisplay::Get().display(), XKeysymToKeycode(TestDisplay::Get().display(), XK_Shift_L),
                               True, 0);
             in.Press(1);
             in.Release(1);
             XTestFakeKeyEvent(TestDisplay::Get().display(), XKeysymToKeycode(TestDisplay::Get().display(), XK_Shift_L),
                               False, 0);
             XSync(TestDisplay::Get().display(), False);
         },
         {"down 230,140 LS", "up 230,140 LS"}},
        {"wheel up, down, left, right",
         [](Input& in, Window w) {
             // Buttons 4 to 7 are wheel up, down, left and right; as the expected log shows, up
             // and right log wheel+, while down and left log wheel-.
             for (unsigned b = 4; b <= 7; ++b) in.Wheel(w, 240, 150, b);
         },
         {"wheel+ 240,150 ", "wheel- 240,150 ", "wheel- 240,150 ", "wheel+ 240,150 "}},
        {"double click",
         [](Input& in, Window w) { in.DoubleClick(w, 250, 160); },
         {"down 250,160 L", "up 250,160 L", "dbl 250,160 L", "up 250,160 L"}},
        {"drag",
         [](Input& in, Window w) { in.Drag(w, 260, 170, 290, 170, 1, 1); },
         {"down 260,170 L", "drag 290,170 L", "up 290,170 L"}},
    };
    ASSERT_NE(Open(), 0u);
    Input input(d);
    input.MoveTo(editor, 205, 105);  // over the recorder before the steps, so that they log no entry
    // Waiting for the first hover entry keeps it from falling into the log that the first step
    // clears.
    loop.RunUntil([&] { return !log.empty(); });
    for (const Step& step : steps) {
        // Each step is 10 pixels from the one before: no click makes a double-click with another.
        loop.RunFor(20);
        log.clear();
        step.act(input, editor);
        // Waiting for the expected count, then 30 ms more, lets any extra unwanted entry arrive
        // and fail the comparison.
        loop.RunUntil([&] { return log.size() >= step.expected.size(); });
        loop.RunFor(30);
        std::vector<std::string> seen;
        for (const std::string& line : log)
            if (line.rfind("over", 0) != 0) seen.push_back(line);  // hovering in between is fine
        EXPECT_EQ(seen, step.expected) << step.what;
    }
}

TEST_F(PlatformWindow, TwoClicksMakeADoubleClickOnlyWhenCloseInPlace) {
    ASSERT_NE(Open(), 0u);
    Input input(d);
    input.Click(editor, 210, 110);
    input.Click(editor, 230, 110);  // soon after, but 20 pixels away
    // Two clicks make four entries, a down and an up for each; the second click must log a plain
    // down and no dbl.
    loop.RunUntil([&] { return log.size() >= 4; });
    loop.RunFor(30);
    EXPECT_EQ(std::count(log.begin(), log.end(), "dbl 230,110 L"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "down 230,110 L"), 1);
}

TEST_F(PlatformWindow, EnterAndLeaveReachTheControl) {
    ASSERT_NE(Open(), 0u);
    Input input(d);
    input.MoveTo(editor, 250, 150);
    ASSERT_TRUE(loop.RunUntil([&] { return std::count(log.begin(), log.end(), "over 250,150 ") > 0; }));
    // The parent is larger than the editor, so its far corner lies outside the 400 by 300 editor.
    input.MoveTo(parent, 790, 590);  // off the editor
    EXPECT_TRUE(loop.RunUntil([&] { return std::count(log.begin(), log.end(), "out") > 0; }));
}

TEST_F(PlatformWindow, ScaleChangesTheWindowAndWhereControlsAre) {
    ASSERT_NE(Open(), 0u);
    struct Case {
        float scale;
        int width, height;
    } cases[] = {{2.f, 800, 600}, {0.5f, 200, 150}, {1.f, 400, 300}};
    for (const Case& c : cases) {
        // The design size stays 400 by 300 and only the scale changes, so the window becomes 800
        // by 600 at 2 and 200 by 150 at 0.5; the last case, scale 1, puts the window back for the
        // click test.
        UI()->Resize(400, 300, c.scale);
        // Drawn at once at the new size: no black frame in between.
        EXPECT_LE(
            ColourDistance(ScreenPixel(static_cast<int>(250 * c.scale), static_cast<int>(150 * c.scale)), 0x0000FF), 2)
            << c.scale;
        loop.RunFor(50);
        int width = 0, height = 0;
        WindowSize(d, editor, width, height);
        EXPECT_EQ(width, c.width) << c.scale;
        EXPECT_EQ(height, c.height) << c.scale;
        EXPECT_TRUE(ShowsColour(static_cast<int>(30 * c.scale), static_cast<int>(25 * c.scale), kSwitchOff)) << c.scale;
        EXPECT_TRUE(ShowsColour(static_cast<int>(250 * c.scale), static_cast<int>(150 * c.scale), 0x0000FF)) << c.scale;
    }
    // A click at scale 2 arrives in design units.
    UI()->Resize(400, 300, 2.f);
    loop.RunFor(50);
    log.clear();
    // At scale 2 the screen point 420,240 is the design point 210,120.
    Input(d).Click(editor, 420, 240);
    loop.RunUntil([&] { return std::count(log.begin(), log.end(), "up 210,120 L") > 0; });
    EXPECT_EQ(std::count(log.begin(), log.end(), "down 210,120 L"), 1);
}

TEST_F(PlatformWindow, AnIdleEditorDrawsNothing) {
    int draws = 0;
    class Counter : public IControl {
    public:
        // The counter covers 300,0 to 310,10, where the probe at 305,5 looks for its white.
        Counter(int& n) : IControl(IRECT(300, 0, 310, 10)), mDraws(n) {}
        void Draw(IGraphics& g) override {
            ++mDraws;
            g.FillRect(COLOR_WHITE, GetRECT());
        }
        int& mDraws;
    };
    extraControls.push_back([&] { return new Counter(draws); });
    ASSERT_NE(Open(), 0u);
    EXPECT_TRUE(ShowsColour(305, 5, 0xFFFFFF));
    // Draws are counted only after the first frame has shown on the screen, so the 300 ms idle
    // wait must add none.
    const int afterFirstFrame = draws;
    loop.RunFor(300);
    EXPECT_EQ(draws, afterFirstFrame);
    // An exposure is repainted from the back buffer, not drawn again.
    XClearArea(d, editor, 0, 0, 0, 0, True);
    XSync(d, False);
    loop.RunFor(100);
    EXPECT_EQ(draws, afterFirstFrame);
    EXPECT_TRUE(ShowsColour(305, 5, 0xFFFFFF));
}

// The pointer's picture as the server shows it now: its size and pixels.
std::vector<unsigned long> CursorPicture(Display* d) {
    // Returns an empty picture when the server gives no image; callers treat two or fewer entries
    // as a failure.
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return {};
    // The first two entries hold width and height, so pictures of different sizes never compare
    // equal; each pixel after them is one ARGB value.
    std::vector<unsigned long> picture{image->width, image->height};
    picture.insert(picture.end(), image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return picture;
}

TEST_F(PlatformWindow, CursorsChangeOverTheEditorAndHide) {
    ASSERT_NE(Open(), 0u);
    Input(d).MoveTo(editor, 250, 150);
    loop.RunFor(50);
    std::map<ECursor, std::vector<unsigned long>> pictures;
    // The pointer stays over the editor, so the server shows the editor's cursor; each cursor is
    // set and then read back after the loop has run.
    for (ECursor cursor : {ECursor::HAND, ECursor::SIZENWSE, ECursor::ARROW}) {
        UI()->SetMouseCursor(cursor);
        loop.RunFor(30);
        pictures[cursor] = CursorPicture(d);
        ASSERT_GT(pictures[cursor].size(), 2u);
    }
    EXPECT_NE(pictures[ECursor::ARROW], pictures[ECursor::HAND]);
    EXPECT_NE(pictures[ECursor::ARROW], pictures[ECursor::SIZENWSE]);
    EXPECT_NE(pictures[ECursor::HAND], pictures[ECursor::SIZENWSE]);

    UI()->HideMouseCursor(true);
    loop.RunFor(30);
    const std::vector<unsigned long> hidden = CursorPicture(d);
    ASSERT_GT(hidden.size(), 2u);
    // A hidden cursor may keep its size, but every pixel must have an alpha of zero.
    EXPECT_TRUE(std::all_of(hidden.begin() + 2, hidden.end(), [](unsigned long argb) { return (argb >> 24) == 0; }));
    UI()->HideMouseCursor(false);
    loop.RunFor(30);
    // Showing the cursor again brings back the last one set, the arrow from the end of the loop
    // above.
    EXPECT_EQ(CursorPicture(d), pictures[ECursor::ARROW]);
}

TEST_F(PlatformWindow, KeysTranslateToVirtualKeysTextAndModifiers) {
    struct Case {
        KeySym keysym;
        unsigned state;
        int vk;
        const char* text;
        bool shift, control, alt;
    } cases[] = {
        {XK_a, 0, 'A', "a", false, false, false},
        {XK_a, ShiftMask, 'A', "A", true, false, false},
        {XK_7, 0, '7', "7", false, false, false},
        {XK_a, ControlMask, 'A', "", false, true, false},
        {XK_a, Mod1Mask, 'A', "a", false, false, true},
        {XK_space, 0, 32, " ", false, false, false},
        {XK_Return, 0, 13, "", false, false, false},
        {XK_Escape, 0, 27, "", false, false, false},
        {XK_BackSpace, 0, 8, "", false, false, false},
        {XK_Delete, 0, 46, "", false, false, false},
        {XK_Left, 0, 37, "", false, false, false},
        {XK_Home, 0, 36, "", false, false, false},
        {XK_F5, 0, 116, "", false, false, false},
        {XK_KP_1, Mod2Mask, 97, "1", false, false, false},  // keypad with Num Lock
        {XK_minus, 0, 189, "-", false, false, false},
    };
    Input input(d);
    for (const Case& c : cases) {
        // The event is only built, never sent: KeyPressFromXEvent gets it directly, with the
        // keycode taken from the server's current keyboard map.
        XKeyEvent event{};
        event.type = KeyPress;
        event.display = d;
        event.state = c.state;
        event.keycode = XKeysymToKeycode(d, c.keysym);
        // A keycode of 0 means the current layout has no key for this keysym, so the case cannot
        // be run.
        ASSERT_NE(event.keycode, 0) << c.keysym;
        const IKeyPress key = KeyPressFromXEvent(event);
        EXPECT_EQ(key.VK, c.vk) << XKeysymToString(c.keysym);
        EXPECT_STREQ(key.utf8, c.text) << XKeysymToString(c.keysym);
        EXPECT_EQ(key.S, c.shift);
        EXPECT_EQ(key.C, c.control);
        EXPECT_EQ(key.A, c.alt);
    }
}

// What a key types on any layout: the older keysym sets of Cyrillic, Greek, Latin-2 or kana
// keyboards type their letters as well as Latin-1 and the Unicode keysyms do; keys that name no
// character type nothing.
TEST(KeysymText, EveryLayoutTypesItsCharacters) {
    // Each keysym is turned into UTF-8 with no key event and no keyboard map involved; on a
    // mismatch the keysym is printed in hex.
    const struct {
        KeySym keysym;
        const char* text;
    } cases[] = {
        {XK_eacute, "\xC3\xA9"},          {XK_EuroSign, "\xE2\x82\xAC"},
        {0x10020AC, "\xE2\x82\xAC"},      // the euro sign's Unicode keysym
        {XK_Cyrillic_ya, "\xD1\x8F"},     {XK_Cyrillic_ZHE, "\xD0\x96"},
        {XK_Greek_alpha, "\xCE\xB1"},     {XK_aogonek, "\xC4\x85"},
        {XK_kana_A, "\xE3\x82\xA2"},     {XK_KP_7, "7"},
        {XK_KP_Decimal, "."},              {XK_KP_Space, " "},
        {XK_BackSpace, ""},                {XK_Return, ""},
        {XK_Delete, ""},                   {XK_Left, ""},
        {XK_F1, ""},                       {NoSymbol, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8FromKeysym(c.keysym), c.text) << std::hex << c.keysym;
}

TEST_F(PlatformWindow, TheHostDestroyingItsWindowLeavesTheEditorClosedQuietly) {
    ASSERT_NE(Open(), 0u);
    // Destroying the parent destroys the editor's window with it, so the editor learns of its loss
    // only from the server.
    XDestroyWindow(d, parent);
    XSync(d, False);
    parent = XCreateSimpleWindow(d, TestDisplay::Get().root(), 0, 0, 10, 10, 0, 0, 0);  // for TearDown
    EXPECT_TRUE(loop.RunUntil([&] { return !UI()->WindowIsOpen(); }));
    // Drawing and resizing now reach no window.
    UI()->SetAllControlsDirty();
    UI()->Resize(400, 300, 2.f);
    loop.RunFor(100);
    EXPECT_EQ(loop.ActiveHandles(), 0);
}

int gHostIOErrors = 0;
// Counts its calls and returns, so the process goes on and the test can check the count.
int HostIOErrorHandler(Display*) {
    ++gHostIOErrors;  // a host's handler would end the process here
    return 0;
}

TEST_F(PlatformWindow, ABrokenConnectionIsRetiredWithoutReachingTheHostsIOErrorHandler) {
    ASSERT_NE(Open(), 0u);
    // The handler is process-wide and replaces whatever was installed before; the old one is put
    // back once the checks are done.
    const XIOErrorHandler previous = XSetIOErrorHandler(HostIOErrorHandler);
    gHostIOErrors = 0;
    // Killing the client that owns the editor's window drops the editor's own connection, while
    // the test's connection d stays alive.
    XKillClient(d, editor);  // the server drops the editor's connection
    XSync(d, False);
    EXPECT_TRUE(loop.RunUntil([&] { return !UI()->WindowIsOpen(); }));
    UI()->SetAllControlsDirty();
    UI()->Resize(400, 300, 2.f);
    loop.RunFor(100);
    EXPECT_EQ(loop.ActiveHandles(), 0);
    // Closing after the connection has died must not call the I/O error handler either.
    delegate.CloseWindow();
    EXPECT_EQ(gHostIOErrors, 0);
    XSetIOErrorHandler(previous);
    // And a new editor opens on a new connection.
    EXPECT_NE(Open(), 0u);
}

TEST_F(PlatformWindow, HundredOpenAndCloseCyclesLeaveNothingBehind) {
    for (int i = 0; i < 100; ++i) {
        // OpenWindow is called straight on the delegate, and a single loop round without waiting
        // runs between the open and the close, so each cycle is as short as it can be.
        editor = reinterpret_cast<Window>(delegate.OpenWindow(reinterpret_cast<void*>(parent), &loop));
        ASSERT_NE(editor, 0u) << i;
        loop.RunOnce(0);
        delegate.CloseWindow();
    }
    XSync(d, False);
    // After 100 cycles the parent must have no child left and the loop no handle.
    EXPECT_TRUE(ChildrenOf(parent).empty());
    EXPECT_EQ(loop.ActiveHandles(), 0);
}

}  // namespace
