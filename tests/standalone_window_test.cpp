// rz with its editor in a window of its own, on a real X server: the window carries the current
// program's name and the class desktop entries match, closing it quits and saves, and without a
// display rz says how to play without a window.

#include <gtest/gtest.h>

#include <filesystem>

#include "jack_session.h"
#include "render/pluginsession.h"
#include "test_home.h"
// Last: Xlib's macros (Status among them) would rename the host's types.
#include "xdisplay.h"

namespace {

using namespace jacksession;

// rz is started on this program, and its name is looked up in a separate session first so the
// window title can be matched.
constexpr int kProgram = 51;

// XFetchName returns the name in memory that Xlib allocates, so it is freed with XFree; a window
// with no name gives an empty string.
std::string WindowName(Display* d, Window w) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(d, w, &name) && name) text = name;
    if (name) XFree(name);
    return text;
}

// Scans the top-level windows inside xdisplay::WaitUntil, keeping the last one whose name matches;
// returns 0 if none turns up before it gives up.
Window FindWindow(Display* d, const std::string& title) {
    Window found = 0;
    xdisplay::WaitUntil(
        [&] {
            for (Window w : xdisplay::TopLevelWindows(d))
                if (WindowName(d, w) == title) found = w;
            return found != 0;
        },
        {}, 10000);
    return found;
}

class StandaloneWindowTest : public ::testing::Test {
protected:
    // Without a JACK server the test is skipped; the data home points into the scoped home, so rz
    // saves its state at home/data/rz/state.
    void SetUp() override {
        std::string error;
        if (!server.Start(256, error)) GTEST_SKIP() << "jackd cannot run on this machine: " << error;
        setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    ScopedTestHome home;
    Server server;
};

TEST_F(StandaloneWindowTest, ShowsTheEditorTitledWithItsProgramAndQuitsWhenClosed) {
    Display* d = xdisplay::TestDisplay::Get().display();
    std::string programName;
    {
        rzrender::PluginSession session("rz-test");
        ASSERT_TRUE(session.load(RZ_TEST_BUNDLE).ok());
        programName = session.programNames().at(kProgram);
    }
    ChildProcess rz;
    ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--driver", "jack", "--program", std::to_string(kProgram)}));
    const Window window = FindWindow(d, programName + " - RZ");
    ASSERT_NE(window, 0u) << rz.Output();

    int width = 0, height = 0;
    xdisplay::WindowSize(d, window, width, height);
    // The editor window must be at least 226 pixels wide and have a height.
    EXPECT_GE(width, 226);
    EXPECT_GT(height, 0);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(d, window, &hint));
    // The window's class hint carries "rz" as its name and "RZ" as its class.
    EXPECT_STREQ(hint.res_name, "rz");
    EXPECT_STREQ(hint.res_class, "RZ");
    XFree(hint.res_name);
    XFree(hint.res_class);

    // The window manager's close button.
    XEvent close{};
    // A WM_PROTOCOLS client message whose first 32-bit datum is the WM_DELETE_WINDOW atom is what
    // a window manager sends for its close button; rz must exit with 0 and save its state.
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, window, False, NoEventMask, &close);
    XFlush(d);
    EXPECT_EQ(rz.WaitExit(10000), 0) << rz.Output();
    EXPECT_NE(rz.Output().find("rz: state saved"), std::string::npos) << rz.Output();
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "data" / "rz" / "state"));
}

TEST_F(StandaloneWindowTest, WithoutADisplaySaysHowToPlayWithoutAWindow) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // DISPLAY is removed only around the start, so the child sees no display while later tests in
    // this process get it back.
    unsetenv("DISPLAY");
    ChildProcess rz;
    const bool started = rz.Start({RZ_STANDALONE_TOOL, "--driver", "jack"});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(started);
    // Without a display rz exits with 1 and points to the --no-window option.
    EXPECT_EQ(rz.WaitExit(10000), 1) << rz.Output();
    EXPECT_NE(rz.Output().find("cannot open the X display"), std::string::npos) << rz.Output();
    EXPECT_NE(rz.Output().find("rz --no-window plays without a window"), std::string::npos) << rz.Output();
}

}  // namespace
