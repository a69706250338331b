#pragma once
// The editor of the built bundle in a host's window under X, as a DAW shows it, and the user's hand:
// real input through XTest at the layout's positions scaled to the window (a click lands a few
// units inside a control's top-left corner), and what the window and the instrument then show.

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platforms/MessageBoxLayout.h"
#include "Platforms/PopupMenuLayout.h"
#include "host/runloop.h"
#include "host/viewwindow.h"
#include "host_bundle.h"
#include "pluginterfaces/gui/iplugview.h"
// Last: Xlib's headers define macros (Status, Bool) that the host's names would meet.
#include "xdisplay.h"

namespace hosteditor {

using namespace Steinberg;
using Edit = rzhost::ComponentHandler::Edit;
using EditKind = rzhost::ComponentHandler::EditKind;

constexpr float kDesignWidth = 1360.f;
constexpr int kInside = 4;

// Parameter identifiers of the controls the tests use.
constexpr Vst::ParamID kVolumePercussive = 0, kVolumeEnsemble = 1, kPercSustain = 12, kPercTremoloSpeed = 18,
                       kChorusPhaseEnsemble = 30, kVolumeBrass = 35;

class EditorInHost : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        // The instrument keeps its settings in the Music folder of the (temporary) home.
        std::filesystem::create_directories(home.Path() / "Music");
        display = xdisplay::TestDisplay::Get().display();
        host->setRunLoop(runLoop);
        ASSERT_EQ(factory->setHostContext(host), kResultOk);
        Open(plugin);
        openEditor();
    }

    void TearDown() override {
        closeEditor();
        plugin.teardown();
        BundleTest::TearDown();
    }

    // A new view of the editor in a new window, as a DAW opens it.
    void openEditor() {
        view = owned(plugin.controller()->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        window = std::make_unique<rzhost::ViewWindow>(*runLoop);
        ASSERT_TRUE(window->open(view, "RZ").ok());
        settle();
    }
    void closeEditor() {
        if (window) window->close();
        window.reset();
        view = nullptr;
    }

    void pump() {
        runLoop->runOnce(5);
        window->handleEvents();
    }
    // Lets the editor take its input and draw a few frames.
    void settle(int ms = 200) {
        const auto end = xdisplay::Clock::now() + std::chrono::milliseconds(ms);
        while (xdisplay::Clock::now() < end) pump();
    }
    bool waitFor(const std::function<bool()>& done) {
        return xdisplay::WaitUntil(
            done, [&] { pump(); }, 5000);
    }

    // A design coordinate in window pixels.
    int at(float design) const { return static_cast<int>(design * window->getWidth() / kDesignWidth); }
    unsigned long win() const { return window->getWindow(); }

    void click(int x, int y, unsigned button = 1) {
        input.Click(win(), at(x + kInside), at(y + kInside), button);
        settle();
    }
    void drag(int x, int y, int toX, int toY) {
        input.Drag(win(), at(x + kInside), at(y + kInside), at(toX), at(toY));
        settle();
    }

    // The window's pixels over a design rectangle.
    std::vector<uint32_t> pixels(int l, int t, int r, int b) {
        std::vector<uint32_t> shown;
        for (int y = at(t); y < at(b); ++y)
            for (int x = at(l); x < at(r); ++x) shown.push_back(xdisplay::Pixel(display, win(), x, y));
        return shown;
    }

    // The current program and its name, from the state the host would store.
    std::pair<int, std::string> program() {
        std::vector<char> state;
        if (plugin.getState(state) != kResultOk || state.size() < 16) return {-1, ""};
        int32 index = 0, length = 0;
        std::memcpy(&index, state.data() + 8, 4);
        std::memcpy(&length, state.data() + 12, 4);
        if (length < 0 || 16 + static_cast<size_t>(length) > state.size()) return {index, ""};
        return {index, std::string(state.data() + 16, static_cast<size_t>(length)).c_str()};
    }

    std::vector<Edit> editsOf(Vst::ParamID id) {
        std::vector<Edit> of;
        for (const Edit& e : plugin.handler().edits())
            if (e.id == id) of.push_back(e);
        return of;
    }

    Display* display = nullptr;
    xdisplay::Input input{xdisplay::TestDisplay::Get().display()};
    IPtr<rzhost::RunLoop> runLoop = owned(new rzhost::RunLoop);
    rzhost::Plugin plugin;
    IPtr<IPlugView> view;
    std::unique_ptr<rzhost::ViewWindow> window;
};

// ---- For input scripts, which run in a child process while the editor waits in a menu or box ----

// A menu's rows as the toolkit draws them at a screen scale of 1: items and separators of their
// own heights inside a border.
struct MenuRows {
    std::vector<int> separators;

    int top(int index) const {
        using Layout = iplug::igraphics::PopupMenuLayout;
        float y = Layout::kBorder;
        for (int i = 0; i < index; ++i) y += isSeparator(i) ? Layout::kSeparatorHeight : Layout::kItemHeight;
        return static_cast<int>(y);
    }
    int bottom(int index) const {
        return top(index) + static_cast<int>(iplug::igraphics::PopupMenuLayout::kItemHeight);
    }
    int middle(int index) const { return (top(index) + bottom(index)) / 2; }
    bool isSeparator(int index) const {
        for (int s : separators)
            if (s == index) return true;
        return false;
    }
};

// The options menu's separators, the size menu's, and a menu without any.
inline const MenuRows kOptionsRows{{3, 8, 12, 17, 20}};
inline const MenuRows kSizeRows{{6}};
inline const MenuRows kPlainRows{{}};

// Where a click on a row's text lands, past the check-mark column.
inline int textColumn() { return static_cast<int>(iplug::igraphics::PopupMenuLayout::kCheckColumn) + 12; }

// The number of pixels darker than a menu's light background (text and marks drawn in the
// enabled colour) within a rectangle of a window.
inline int darkPixels(Display* d, Window w, int l, int t, int r, int b) {
    int originX, originY;
    xdisplay::WindowOrigin(d, w, originX, originY);
    XImage* image = XGetImage(d, DefaultRootWindow(d), originX + l, originY + t, r - l, b - t, AllPlanes, ZPixmap);
    if (!image) return -1;
    int dark = 0;
    for (int y = 0; y < b - t; ++y)
        for (int x = 0; x < r - l; ++x) dark += xdisplay::ColourDistance(XGetPixel(image, x, y) & 0xFFFFFF, 0) < 0x60;
    XDestroyImage(image);
    return dark;
}

// Whether a menu row shows enabled text, and whether it shows a check mark.
inline bool rowEnabled(Display* d, Window menu, const MenuRows& rows, int index) {
    return darkPixels(d, menu, textColumn() - 10, rows.top(index), 200, rows.bottom(index)) > 0;
}
inline bool rowChecked(Display* d, Window menu, const MenuRows& rows, int index) {
    return darkPixels(d, menu, 2, rows.top(index), textColumn() - 14, rows.bottom(index)) > 0;
}

// A new menu window, not among `before`, once its frame is drawn.
inline Window waitForMenu(Display* d, const std::vector<Window>& before) {
    const Window menu = xdisplay::WaitForTopLevel(d, xdisplay::IsOverrideRedirect, before);
    const auto drawn = [&] { return xdisplay::ColourDistance(xdisplay::Pixel(d, menu, 0, 0), 0x8C8C8C) < 16; };
    return menu && xdisplay::WaitUntil(drawn) ? menu : 0;
}

inline void clickRow(xdisplay::Input& input, Window menu, const MenuRows& rows, int index) {
    input.Click(menu, textColumn(), rows.middle(index));
}

// Opens the sub-menu of a row by resting the pointer on it and answers its window.
inline Window openSubmenu(Display* d, xdisplay::Input& input, Window menu, const MenuRows& rows, int index,
                          std::vector<Window> before) {
    input.MoveTo(menu, textColumn(), rows.middle(index));
    before.push_back(menu);
    return waitForMenu(d, before);
}

inline std::string windowName(Display* d, Window w) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(d, w, &name) && name) text = name;
    if (name) XFree(name);
    return text;
}

// Waits for a message box with the title and the size of its text, and presses one of its buttons
// (0 the first: "Yes" or "OK") where the toolkit lays it out for them.
inline bool answerBox(Display* d, xdisplay::Input& input, const std::vector<Window>& before, const std::string& title,
                      const std::string& text, iplug::igraphics::EMsgBoxType type, size_t button) {
    const Window box = xdisplay::WaitForTopLevel(
        d, [&](Display* dd, Window w) { return xdisplay::IsTransient(dd, w) && windowName(dd, w) == title; }, before);
    if (!box) return false;
    // The box has the size its text takes.
    const iplug::igraphics::MessageBoxLayout layout(title, text, type, 1.f);
    int width = 0, height = 0;
    xdisplay::WindowSize(d, box, width, height);
    if (width != static_cast<int>(layout.Width()) || height != static_cast<int>(layout.Height())) return false;
    if (button >= layout.Buttons().size()) return false;
    const iplug::igraphics::IRECT& rect = layout.Buttons()[button].rect;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // drawn and grabbing input
    input.Click(box, static_cast<int>(rect.MW()), static_cast<int>(rect.MH()));
    return true;
}

}  // namespace hosteditor
