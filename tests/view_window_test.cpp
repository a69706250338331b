// The editor view in a real X11 window of the host's own: the editor's window sits in the host's
// window at the editor's size and shows the parameters, resizes reach the host's window, keys and
// a right click typed by a user (XTest) reach the editor and the host's menu, and attaching and
// removing again and again leaves no window behind and raises no X error.

#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IEditorSnapshot.h"
#include "host/viewwindow.h"
#include "view_plugin.h"
#include "xdisplay.h"

namespace {

using namespace viewtest;
using Steinberg::IPlugView;

// The editor's design size, 680 by 496, which the size tests below expect at a content scale of 1
// and which a scale of 2 or 1.5 multiplies.
IGraphics* MakeOnScreen(IGEditorDelegate& dlg) { return MakeGraphics(dlg, 680, 496, 60, 1.f); }

// The windows the view has put into the host's window.
std::vector<Window> ChildrenOf(Display* d, Window parent) {
    // XQueryTree returns zero on failure, and the list is then left empty. The list is freed only
    // when non-null, since a window without children may give none.
    std::vector<Window> children;
    Window root = 0, parentReturn = 0, *list = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, parent, &root, &parentReturn, &list, &count)) {
        children.assign(list, list + count);
        if (list) XFree(list);
    }
    return children;
}

class EditorWindow : public ::testing::Test {
protected:
    // The X error count is taken here so that TearDown blames a test only for errors raised after
    // this point. Because an ASSERT failure here returns from SetUp, the test body is skipped.
    void SetUp() override {
        display = xdisplay::TestDisplay::Get().display();
        errorsBefore = xdisplay::TestDisplay::ErrorCount();
        plug.reset(new ViewTestPlug(MakeOnScreen));
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        plug->setComponentHandler(handler);
        view = owned(plug->createView("editor"));
        ASSERT_TRUE(view);
    }

    // The window is closed before the view's last reference goes and before terminate. Any stray X
    // error from the test or from this teardown makes the count differ from errorsBefore.
    void TearDown() override {
        window.close();
        view = nullptr;
        plug->terminate();
        EXPECT_EQ(xdisplay::TestDisplay::ErrorCount(), errorsBefore);
    }

    // A content scale of 0 leaves the editor at its design size (680 wide), while 2 doubles it.
    // settleMs gives the loop time to map and draw before the test looks.
    void Open(float contentScale = 0.f, int settleMs = 100) {
        const auto status = window.open(view, "view test", contentScale);
        ASSERT_TRUE(status.ok()) << status.error();
        Pump(settleMs);
    }

    // Runs the host's loop for a while, as a DAW's main thread would.
    void Pump(int milliseconds) {
        // The loop runs in 5 ms slices until the time is up. XSync then makes the server handle
        // every request before the test queries it.
        const auto until = xdisplay::Clock::now() + std::chrono::milliseconds(milliseconds);
        while (xdisplay::Clock::now() < until) loop->runOnce(5);
        XSync(display, False);
    }

    bool PumpUntil(const std::function<bool()>& done) {
        // Gives up after WaitUntil's default of 5000 ms and returns false, so a missing event
        // fails an EXPECT instead of hanging.
        return xdisplay::WaitUntil(done, [this] { loop->runOnce(5); });
    }

    Window EditorWindowOf() {
        const std::vector<Window> children = ChildrenOf(display, window.getWindow());
        // Both no child and more than one child give 0, so a missing editor window and a leftover
        // one fail the same check.
        return children.size() == 1 ? children[0] : 0;
    }

    IdleRunLoop idleLoop;  // first: the plug-in's idle timer is on it, not on the window's loop
    Display* display = nullptr;
    int errorsBefore = 0;
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    // The window is built on the loop, which is why the loop is declared above it.
    rzhost::ViewWindow window{*loop};
    IPtr<MenuHandler> handler = owned(new MenuHandler);
    PlugPtr plug;
    IPtr<IPlugView> view;
};

TEST_F(EditorWindow, SitsInTheHostsWindowAtItsSizeAndShowsTheParameters) {
    plug->setParamNormalized(kBoxParam, 1.0);
    ASSERT_NO_FATAL_FAILURE(Open());
    const Window editor = EditorWindowOf();
    ASSERT_NE(editor, 0u);
    int width = 0, height = 0;
    xdisplay::WindowSize(display, editor, width, height);
    EXPECT_EQ(width, 680);
    EXPECT_EQ(height, 496);
    EXPECT_TRUE(xdisplay::IsShown(display, editor));
    // The screen at design point (150, 150) turns white once the box parameter at 1.0 has been
    // drawn.
    EXPECT_TRUE(PumpUntil([&] { return xdisplay::Pixel(display, editor, 150, 150) == 0xFFFFFF; }));

    plug->setParamNormalized(kBoxParam, 0.0);  // the host moves it
    EXPECT_TRUE(PumpUntil([&] { return xdisplay::Pixel(display, editor, 150, 150) == 0x000000; }));
}

TEST_F(EditorWindow, ResizesOfTheEditorResizeTheHostsWindow) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The scale multiplies the size, so 1000 by 700 at 0.5 gives a 500 by 350 window for both the
    // host and the editor.
    plug->GetUI()->Resize(1000, 700, 0.5f);
    Pump(50);
    EXPECT_EQ(window.getWidth(), 500);
    EXPECT_EQ(window.getHeight(), 350);
    int width = 0, height = 0;
    xdisplay::WindowSize(display, window.getWindow(), width, height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 350);
    xdisplay::WindowSize(display, EditorWindowOf(), width, height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 350);
}

TEST_F(EditorWindow, TheDisplayScaleMultipliesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Open(2.f));
    // 680 × 2 = 1360 wide and 496 × 2 = 992 high.
    EXPECT_EQ(window.getWidth(), 1360);
    int width = 0, height = 0;
    xdisplay::WindowSize(display, EditorWindowOf(), width, height);
    EXPECT_EQ(width, 1360);
    EXPECT_EQ(height, 992);
}

TEST_F(EditorWindow, AKeyTypedOverAControlReachesItOnce) {
    ASSERT_NO_FATAL_FAILURE(Open());
    xdisplay::Input input(display);
    // The pointer is put 10 pixels inside kKeyRect so that the typed key lands over that control.
    input.MoveTo(window.getWindow(), static_cast<int>(kKeyRect.L) + 10, static_cast<int>(kKeyRect.T) + 10);
    Pump(50);
    input.Key(XK_a);
    EXPECT_TRUE(PumpUntil([&] { return !plug->keys.empty(); }));
    // Pumping 50 ms more after the first key lets a second delivery of the same press show up as a
    // size of 2.
    Pump(50);
    ASSERT_EQ(plug->keys.size(), 1u);
    EXPECT_EQ(plug->keys[0].VK, 65);
}

TEST_F(EditorWindow, ARightClickOpensTheHostsMenuAtThePointer) {
    ASSERT_NO_FATAL_FAILURE(Open());
    xdisplay::Input input(display);
    // Button 3 is the right button. The host's menu is expected at this same point, (150, 120).
    input.Click(window.getWindow(), 150, 120, 3);
    EXPECT_TRUE(PumpUntil([&] { return !handler->menu->popups.empty(); }));
    ASSERT_EQ(handler->menuParams.size(), 1u);
    EXPECT_EQ(handler->menuParams[0], kBoxParam);
    EXPECT_EQ(handler->menu->popups[0].first, 150);
    EXPECT_EQ(handler->menu->popups[0].second, 120);
}

TEST_F(EditorWindow, ReopensAtTheRememberedSizeAndLeavesNoWindowBehind) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // At a scale of 0.75, 800 by 600 becomes 600 by 450, which every reopen below must restore.
    plug->GetUI()->Resize(800, 600, 0.75f);
    Pump(20);
    window.close();
    for (int cycle = 0; cycle < 100; ++cycle) {
        // A 5 ms settle keeps the hundred cycles short.
        ASSERT_NO_FATAL_FAILURE(Open(0.f, 5));
        ASSERT_EQ(window.getWidth(), 600) << cycle;
        ASSERT_EQ(window.getHeight(), 450) << cycle;
        ASSERT_NE(EditorWindowOf(), 0u) << cycle;
        const Window host = window.getWindow();
        // removed() comes before close, so the editor itself must have taken its window out of the
        // host's window by the XSync.
        view->removed();
        XSync(display, False);
        ASSERT_TRUE(ChildrenOf(display, host).empty()) << cycle;
        window.close();
        // A timer or descriptor handler left registered here would pile up from one cycle to the
        // next.
        ASSERT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0) << cycle;
    }
}

TEST_F(EditorWindow, AViewReleasedWithoutRemovalTakesItsWindowAlong) {
    // A host of its own that never calls removed(): a bare window and a frame.
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 680, 496, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    IPtr<TestFrame> frame = owned(new TestFrame(loop));
    view->setFrame(frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), Steinberg::kPlatformTypeX11EmbedWindowID), kResultOk);
    Pump(50);
    ASSERT_EQ(ChildrenOf(display, parent).size(), 1u);

    // Dropping the last reference without removed() must still close the UI, destroy the child
    // window and unregister from the loop.
    view = nullptr;  // the last reference goes
    XSync(display, False);
    EXPECT_EQ(plug->GetUI(), nullptr);
    EXPECT_TRUE(ChildrenOf(display, parent).empty());
    EXPECT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0);
    XDestroyWindow(display, parent);
    XSync(display, False);
}

TEST_F(EditorWindow, WritesAPictureOfTheOpenEditorOnlyWhileItIsOpen) {
    iplug::IEditorSnapshot* snapshot = nullptr;
    ASSERT_EQ(view->queryInterface(INLINE_UID_OF(iplug::IEditorSnapshot), reinterpret_cast<void**>(&snapshot)),
              kResultOk);
    const std::string path = ::testing::TempDir() + "view_snapshot.png";
    std::remove(path.c_str());
    // With no editor open there is nothing to picture, so kResultFalse is returned.
    EXPECT_EQ(snapshot->writePNG(path.c_str()), Steinberg::kResultFalse);  // nothing open yet

    plug->setParamNormalized(kBoxParam, 1.0);
    ASSERT_NO_FATAL_FAILURE(Open(1.5f));
    EXPECT_EQ(snapshot->writePNG(path.c_str()), kResultOk);
    EXPECT_EQ(snapshot->writePNG("/nonexistent-folder/x.png"), Steinberg::kResultFalse);
    // queryInterface added a reference, which this releases.
    snapshot->release();

    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // 680 × 1.5 = 1020 and 496 × 1.5 = 744.
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1020);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 744);
    cairo_surface_flush(picture);
    // Pixel (225, 225) is design point (150, 150) times 1.5, the point the first test checks on
    // screen. The row is found through the stride because rows may be padded.
    const auto* row = cairo_image_surface_get_data(picture) + 225 * cairo_image_surface_get_stride(picture);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + 4 * 225, sizeof pixel);
    // The mask drops the alpha byte of the ARGB32 pixel.
    EXPECT_EQ(pixel & 0xFFFFFFu, 0xFFFFFFu);  // the box, at its parameter's full value
    cairo_surface_destroy(picture);
    std::remove(path.c_str());
}

}  // namespace
