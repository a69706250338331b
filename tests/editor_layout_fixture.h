#pragma once
// A whole instrument with its editor open in a drawing context that has no window: the layout runs
// as it does in a host, the pictures come from the built bundle, and the test plays the user by
// calling the context's mouse entry points in design units. Every notification the instrument
// sends the host is recorded.

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "Platform/EditorRunLoop.h"
#include "rz.h"
#include "rz_fixture.h"
#include "wdlstring.h"

namespace rztest {

using namespace iplug::igraphics;

// The editor's pictures are found in the shared-resources folder of the (temporary) home.
inline void shareBundleResources() {
    useTemporaryHome();
    const std::filesystem::path shared = std::filesystem::path(std::getenv("HOME")) / "Music" / "RZ" / "Resources";
    if (std::filesystem::exists(shared)) return;
    std::filesystem::create_directories(shared.parent_path());
    std::filesystem::create_directory_symlink(std::filesystem::path(RZ_TEST_BUNDLE) / "Contents" / "Resources", shared);
}

class QuietRunLoop : public iplug::platform::EditorRunLoop {
public:
    Handle WatchFileDescriptor(int, std::function<void()>) override { return 1; }
    Handle StartTimer(int, std::function<void()>) override { return 1; }
    void Stop(Handle) override {}
};

// A popup menu is answered by `chooseFromMenu`: the menu or sub-menu holding the choice (with its
// chosen index set), or nullptr for a dismissed menu. A text field is recorded and left open.
class WindowlessGraphics : public IGraphics {
public:
    using MenuChooser = std::function<IPopupMenu*(IPopupMenu& menu)>;

    WindowlessGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) : IGraphics(dlg, w, h, fps, scale) {}

    void* OpenWindow(void*) override {
        mOpen = true;
        OnWindowOpened();
        return this;
    }
    void CloseWindow() override { mOpen = false; }
    bool WindowIsOpen() const override { return mOpen; }
    void PlatformResize() override {}
    void SetMouseCursor(ECursor c) override { cursor = c; }
    void HideMouseCursor(bool) override {}
    int ShowMessageBox(const char*, const char*, EMsgBoxType) override { return kOK; }
    void PromptForFile(WDL_String& fileName, WDL_String&, EFileAction, const char*) override { fileName.Set(""); }
    bool OpenURL(const char*) override { return false; }

    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT&) override {
        ++menusOpened;
        return chooseFromMenu ? chooseFromMenu(menu) : nullptr;
    }
    void CreatePlatformTextEntry(IControl& caller, const IText&, const IRECT& bounds, const char* initial,
                                 int maxLength) override {
        entryCaller = &caller;
        entryBounds = bounds;
        entryInitial = initial;
        entryMaxLength = maxLength;
    }

    // Draws what is dirty as the window's frame timer does, clearing the marks drawn.
    void drawFrame() {
        IRECT area;
        if (!IsDirty(area)) return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowWidth(), WindowHeight());
        cairo_t* cr = cairo_create(surface);
        Draw(cr, area);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // A left (or right) click a few units inside a point, as a user's press and release.
    void click(float x, float y, bool right = false) {
        const IMouseMod mod(!right, right);
        OnMouseDown(x, y, mod);
        OnMouseUp(x, y, mod);
    }

    MenuChooser chooseFromMenu;
    int menusOpened = 0;
    ECursor cursor = ECursor::ARROW;
    IControl* entryCaller = nullptr;
    IRECT entryBounds;
    std::string entryInitial;
    int entryMaxLength = -1;

private:
    bool mOpen = false;
};

// One notification to the host: 'B'egin edit, 'P'erform edit (with its value), 'E'nd edit.
struct HostEdit {
    char kind;
    int param;
    double value;
    bool operator==(const HostEdit& o) const { return kind == o.kind && param == o.param && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const HostEdit& e) {
    return out << e.kind << "(" << e.param << ", " << e.value << ")";
}

class RecordingRZ : public RZ {
public:
    RecordingRZ() : RZ(iplug::InstanceInfo{}) {}

    void BeginInformHostOfParamChange(int paramIdx) override {
        edits.push_back({'B', paramIdx, 0.0});
        RZ::BeginInformHostOfParamChange(paramIdx);
    }
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override {
        edits.push_back({'P', paramIdx, normalizedValue});
        RZ::InformHostOfParamChange(paramIdx, normalizedValue);
    }
    void EndInformHostOfParamChange(int paramIdx) override {
        edits.push_back({'E', paramIdx, 0.0});
        RZ::EndInformHostOfParamChange(paramIdx);
    }

    std::vector<HostEdit> edits;
};

// The instrument with its editor open in a windowless context made as the instrument makes its
// own: half the design size, 60 frames per second, scale 1.
class OpenEditor {
public:
    OpenEditor() {
        rz.OnParamReset(iplug::kReset);
        rz.mMakeGraphicsFunc = [this]() -> IGraphics* { return new WindowlessGraphics(rz, 680, 496, 60, 1.f); };
        open();
    }
    ~OpenEditor() { close(); }

    void open() { rz.OpenWindow(reinterpret_cast<void*>(1), &loop); }
    void close() { rz.CloseWindow(); }

    WindowlessGraphics& ui() { return *static_cast<WindowlessGraphics*>(rz.GetUI()); }

    // The control attached with its top-left corner at the point, as the layout table places it.
    IControl* controlAt(int left, int top) {
        for (int i = 0; i < ui().NControls(); ++i) {
            IControl* c = ui().GetControl(i);
            if (c->GetRECT().L == left && c->GetRECT().T == top) return c;
        }
        return nullptr;
    }

private:
    // Before the instrument reads its settings and the editor its pictures.
    struct Home {
        Home() { shareBundleResources(); }
    } home;

public:
    QuietRunLoop loop;
    RecordingRZ rz;
};

}  // namespace rztest
