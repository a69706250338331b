// The window-test helper itself: its input lands where it says, its pixels are the screen's, and a
// script in a child process can act on a window while the test's thread waits.

#include <gtest/gtest.h>

#include "xdisplay.h"

namespace {

using namespace xdisplay;

// A plain top-level window of the test's own, filled with one colour and listening to input.
class PlainWindow {
public:
    PlainWindow(int x, int y, int w, int h, unsigned long colour, bool overrideRedirect = false)
        : d(TestDisplay::Get().display()) {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = colour;
        attributes.override_redirect = overrideRedirect;
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | ExposureMask;
        window = XCreateWindow(d, TestDisplay::Get().root(), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(d, window);
        XSync(d, False);
        WaitUntil([&] { return IsShown(d, window); });
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    ~PlainWindow() {
        XDestroyWindow(d, window);
        XSync(d, False);
    }

    // The next event of `type` on this window, waiting for it a little.
    bool Next(int type, XEvent& event) {
        return WaitUntil([&] {
            XSync(d, False);
            return XCheckTypedWindowEvent(d, window, type, &event) == True;
        });
    }
    // The next key press that is not a modifier key's own.
    bool NextKey(XEvent& event) {
        while (Next(KeyPress, event))
            if (!IsModifierKey(XLookupKeysym(&event.xkey, 0))) return true;
        return false;
    }

    Display* d;
    Window window;
};

TEST(XDisplay, ScreenPixelsAreTheWindowsColours) {
    PlainWindow red(100, 100, 60, 40, 0xFF0000);
    PlainWindow blue(130, 110, 60, 40, 0x0000FF);
    struct Case {
        Window w;
        int x, y;
        uint32_t colour;
    } cases[] = {{red.window, 5, 5, 0xFF0000}, {red.window, 40, 20, 0x0000FF}, {blue.window, 59, 39, 0x0000FF}};
    for (const Case& c : cases) EXPECT_EQ(Pixel(red.d, c.w, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(XDisplay, PointerInputArrivesAtWindowCoordinates) {
    PlainWindow target(300, 200, 120, 80, 0x808080);
    Input input(target.d);
    struct Case {
        int x, y;
        unsigned button;
    } cases[] = {{10, 20, 1}, {119, 79, 3}, {60, 5, 4}};
    for (const Case& c : cases) {
        input.Click(target.window, c.x, c.y, c.button);
        XEvent event;
        ASSERT_TRUE(target.Next(ButtonPress, event));
        EXPECT_EQ(event.xbutton.x, c.x);
        EXPECT_EQ(event.xbutton.y, c.y);
        EXPECT_EQ(event.xbutton.button, c.button);
        ASSERT_TRUE(target.Next(ButtonRelease, event));
    }
}

TEST(XDisplay, KeysArriveAsTheirKeysymsWithModifiers) {
    PlainWindow target(300, 200, 120, 80, 0x808080);
    Input input(target.d);
    struct Case {
        KeySym key;
        std::initializer_list<KeySym> modifiers;
        KeySym seen;  // after the shift level is applied
        unsigned state;
    } cases[] = {{XK_a, {}, XK_a, 0},
                 {XK_A, {}, XK_A, ShiftMask},
                 {XK_Return, {XK_Control_L}, XK_Return, ControlMask},
                 {XK_eacute, {}, XK_eacute, 0},  // not on the keyboard: bound to a spare key
                 {XK_EuroSign, {}, XK_EuroSign, 0}};
    for (const Case& c : cases) {
        input.Key(c.key, c.modifiers);
        XEvent event;
        ASSERT_TRUE(target.NextKey(event)) << c.key;
        KeySym keysym = NoSymbol;
        char text[8];
        XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
        EXPECT_EQ(keysym, c.seen);
        EXPECT_EQ(event.xkey.state & (ShiftMask | ControlMask), c.state);
    }
}

TEST(XDisplay, ScriptActsOnAWindowThatAppearsLater) {
    Display* d = TestDisplay::Get().display();
    const std::vector<Window> before = TopLevelWindows(d);
    InputScript script([&](Display* sd, Input& in) {
        Window popup = WaitForTopLevel(sd, IsOverrideRedirect, before);
        if (!popup) return false;
        in.Click(popup, 7, 9);
        return true;
    });
    PlainWindow popup(50, 50, 30, 30, 0x00FF00, true);
    XEvent event;
    ASSERT_TRUE(popup.Next(ButtonPress, event));
    EXPECT_EQ(event.xbutton.x, 7);
    EXPECT_EQ(event.xbutton.y, 9);
    EXPECT_TRUE(script.Succeeded());
}

TEST(XDisplay, StrayErrorsAreCounted) {
    Display* d = TestDisplay::Get().display();
    const int before = TestDisplay::ErrorCount();
    XMapWindow(d, 0x3FFFFFFF);  // no such window
    XSync(d, False);
    EXPECT_EQ(TestDisplay::ErrorCount(), before + 1);
    EXPECT_EQ(TestDisplay::LastErrorCode(), BadWindow);
}

}  // namespace
