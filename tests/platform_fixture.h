#pragma once
// A tiny editor for the window platform's tests: a host-side run loop that polls descriptors and
// fires timers, a top-level window standing in for the host's, a delegate with a few parameters,
// and controls that draw in plain colours or bitmaps written by the test, and record what reaches
// them.

// clang-format off
#include "xdisplay.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "IControls.h"
#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "IPlugStructs.h"
#include "Platform/EditorRunLoop.h"
#include "windowless_graphics.h"

namespace platformtest {

using namespace iplug;
using namespace iplug::igraphics;
using namespace xdisplay;

// The host's main loop: descriptors watched with poll(), timers on the steady clock. Handles
// stopped from inside a callback are only marked, and removed between rounds.
class TestRunLoop : public platform::EditorRunLoop {
public:
    Handle WatchFileDescriptor(int fd, std::function<void()> onReadable) override {
        if (fd < 0) return 0;
        mEntries.push_back({++mLastHandle, fd, 0, {}, std::move(onReadable), false});
        return mLastHandle;
    }
    Handle StartTimer(int intervalMs, std::function<void()> onTick) override {
        if (intervalMs <= 0) return 0;
        mEntries.push_back({++mLastHandle, -1, intervalMs, Clock::now() + std::chrono::milliseconds(intervalMs),
                            std::move(onTick), false});
        return mLastHandle;
    }
    void Stop(Handle handle) override {
        for (Entry& e : mEntries)
            if (e.handle == handle) e.stopped = true;
    }

    int ActiveHandles() const {
        return static_cast<int>(
            std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.stopped; }));
    }

    // One round: waits at most until the next timer (or maxWaitMs) for a descriptor, then calls
    // what is ready.
    void RunOnce(int maxWaitMs = 20) {
        std::vector<pollfd> fds;
        std::vector<Handle> owners;
        auto wait = std::chrono::milliseconds(maxWaitMs);
        const auto now = Clock::now();
        for (const Entry& e : mEntries) {
            if (e.stopped) continue;
            if (e.fd >= 0) {
                fds.push_back({e.fd, POLLIN, 0});
                owners.push_back(e.handle);
            } else {
                wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::max(e.due - now, Clock::duration::zero())));
            }
        }
        poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) Call(owners[i]);
        for (size_t i = 0; i < mEntries.size(); ++i) {
            if (mEntries[i].fd >= 0 || mEntries[i].stopped || Clock::now() < mEntries[i].due) continue;
            mEntries[i].due = Clock::now() + std::chrono::milliseconds(mEntries[i].intervalMs);
            Call(mEntries[i].handle);
        }
        mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.stopped; }),
                       mEntries.end());
    }
    void RunFor(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) RunOnce(5);
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return WaitUntil(
            done, [this] { RunOnce(5); }, timeoutMs);
    }

private:
    struct Entry {
        Handle handle;
        int fd;
        int intervalMs;
        Clock::time_point due;
        std::function<void()> callback;
        bool stopped;
    };
    void Call(Handle handle) {
        for (size_t i = 0; i < mEntries.size(); ++i) {
            if (mEntries[i].handle != handle || mEntries[i].stopped) continue;
            auto callback = mEntries[i].callback;  // the callback may add entries or stop this one
            callback();
            return;
        }
    }

    std::vector<Entry> mEntries;
    Handle mLastHandle = 0;
};

// Everything that reaches a control, one line per event.
class Recorder : public IControl {
public:
    explicit Recorder(const IRECT& r, std::vector<std::string>& log) : IControl(r), mLog(log) {}
    void Draw(IGraphics& g) override { g.FillRect(IColor(255, 0, 0, 255), GetRECT()); }
    void OnMouseDown(float x, float y, const IMouseMod& m) override { Log("down", x, y, m); }
    void OnMouseUp(float x, float y, const IMouseMod& m) override { Log("up", x, y, m); }
    void OnMouseDblClick(float x, float y, const IMouseMod& m) override { Log("dbl", x, y, m); }
    void OnMouseDrag(float x, float y, float, float, const IMouseMod& m) override { Log("drag", x, y, m); }
    void OnMouseWheel(float x, float y, const IMouseMod& m, float d) override {
        Log(d > 0 ? "wheel+" : "wheel-", x, y, m);
    }
    void OnMouseOver(float x, float y, const IMouseMod& m) override { Log("over", x, y, m); }
    void OnMouseOut() override { mLog.push_back("out"); }

private:
    void Log(const char* what, float x, float y, const IMouseMod& m) {
        std::ostringstream line;
        line << what << " " << static_cast<int>(std::floor(x)) << "," << static_cast<int>(std::floor(y)) << " "
             << (m.L ? "L" : "") << (m.R ? "R" : "") << (m.S ? "S" : "") << (m.C ? "C" : "") << (m.A ? "A" : "");
        mLog.push_back(line.str());
    }
    std::vector<std::string>& mLog;
};

// A control that opens a menu or a text field when pressed and keeps what comes back.
class ModalOpener : public IControl {
public:
    ModalOpener(const IRECT& r, std::function<void(ModalOpener&)> onPress)
        : IControl(r), mOnPress(std::move(onPress)) {}
    void Draw(IGraphics& g) override { g.FillRect(IColor(255, 0, 128, 0), GetRECT()); }
    void OnMouseDown(float, float, const IMouseMod&) override { mOnPress(*this); }
    void OnPopupMenuSelection(IPopupMenu* menu) override {
        menuAnswered = true;
        chosenMenu = menu;
        chosenIndex = menu ? menu->GetChosenItemIdx() : -1;
    }
    void OnTextEntryCompletion(const char* text) override { texts.push_back(text); }

    bool menuAnswered = false;
    IPopupMenu* chosenMenu = nullptr;
    int chosenIndex = -1;
    std::vector<std::string> texts;

private:
    std::function<void(ModalOpener&)> mOnPress;
};

// Writes a bitmap of N frames stacked vertically, each one filled with its own colour.
inline std::string WriteFramesPNG(const std::string& path, int width, int frameHeight,
                                  const std::vector<uint32_t>& colours) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, frameHeight * static_cast<int>(colours.size()));
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint32_t c = colours[i];
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        cairo_rectangle(cr, 0, static_cast<double>(i) * frameHeight, width, frameHeight);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

// A host window with an editor in it, 400 x 300 design units, and what the tests need to reach.
class EditorFixture : public ::testing::Test {
protected:
    static constexpr int kKnobParam = 0;
    static constexpr int kSwitchParam = 1;
    static constexpr uint32_t kBackground = 0x202020;
    static constexpr uint32_t kSwitchOff = 0xFF0000;
    static constexpr uint32_t kSwitchOn = 0x00FF00;

    EditorFixture() : delegate(2), d(TestDisplay::Get().display()) {}

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("rz-platform-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        WriteFramesPNG((folder / "switch.png").string(), 40, 20, {kSwitchOff, kSwitchOn});
        std::vector<uint32_t> knobFrames;
        for (int i = 0; i < 11; ++i) knobFrames.push_back(static_cast<uint32_t>(i * 20) << 8 | 0x000040);
        WriteFramesPNG((folder / "knob.png").string(), 40, 40, knobFrames);

        delegate.GetParam(kKnobParam)->InitDouble("Knob", 0.0, 0.0, 1.0, 0.001);
        delegate.GetParam(kSwitchParam)->InitEnum("Switch", 0, {"Off", "On"});
        delegate.mMakeGraphicsFunc = [this] { return MakeGraphics(delegate, 400, 300, 60, 1.f); };
        delegate.mLayoutFunc = [this](IGraphics* g) { Layout(*g); };

        errorsBefore = TestDisplay::ErrorCount();
        parent = XCreateSimpleWindow(d, TestDisplay::Get().root(), 60, 40, 800, 600, 0, 0, 0x777777);
        XStoreName(d, parent, "Host window");
        XMapWindow(d, parent);
        XSync(d, False);
        WaitUntil([&] { return IsShown(d, parent); });
    }

    void TearDown() override {
        delegate.CloseWindow();
        XDestroyWindow(d, parent);
        XSync(d, False);
        EXPECT_EQ(TestDisplay::ErrorCount(), errorsBefore) << "X error " << TestDisplay::LastErrorCode();
        EXPECT_EQ(loop.ActiveHandles(), 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    virtual void Layout(IGraphics& g) {
        g.EnableMouseOver(true);
        g.AttachControl(new ITextControl(IRECT(0, 0, 400, 300), "", IText(), IColor(255, 0x20, 0x20, 0x20)));
        g.AttachControl(new IBSwitchControl(20, 20, g.LoadBitmap((folder / "switch.png").c_str(), 2), kSwitchParam));
        g.AttachControl(new IBKnobControl(100, 20, g.LoadBitmap((folder / "knob.png").c_str(), 11), kKnobParam));
        g.AttachControl(new Recorder(IRECT(200, 100, 300, 200), log));
        for (auto& extra : extraControls) g.AttachControl(extra());
    }

    // Opens the editor in the host window and waits for its first frame on screen.
    Window Open() {
        editor = reinterpret_cast<Window>(delegate.OpenWindow(reinterpret_cast<void*>(parent), &loop));
        if (editor) loop.RunUntil([&] { return ScreenPixel(10, 10) == kBackground; });
        return editor;
    }

    IGraphics* UI() const { return delegate.GetUI(); }
    // The colour on screen at a point of the editor window, in window pixels.
    uint32_t ScreenPixel(int x, int y) const { return Pixel(d, editor, x, y); }
    // Waits until the screen shows the colour there.
    bool ShowsColour(int x, int y, uint32_t colour, int timeoutMs = 3000) {
        return loop.RunUntil([&] { return ColourDistance(ScreenPixel(x, y), colour) <= 2; }, timeoutMs);
    }
    std::vector<Window> ChildrenOf(Window w) const {
        std::vector<Window> result;
        Window root, parentReturn, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, w, &root, &parentReturn, &children, &n)) {
            result.assign(children, children + n);
            if (children) XFree(children);
        }
        return result;
    }

    rztest::RecordingDelegate delegate;
    Display* d;
    TestRunLoop loop;
    Window parent = 0;
    Window editor = 0;
    std::filesystem::path folder;
    std::vector<std::string> log;
    std::vector<std::function<IControl*()>> extraControls;
    int errorsBefore = 0;
};

}  // namespace platformtest
