#pragma once
// A drawing context with no window for the toolkit's tests: every platform hook is a test double
// that records its calls, and a delegate that records the edits it receives.

#include <cairo.h>

#include <ostream>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "wdlstring.h"

namespace rztest {

using namespace iplug::igraphics;

// One call on the delegate's edit path: 'B'egin, 'P'erform (with value), 'E'nd, 'M'enu.
struct Edit {
    char kind;
    int paramIdx;
    double value;
    bool operator==(const Edit& o) const { return kind == o.kind && paramIdx == o.paramIdx && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const Edit& e) {
    return out << e.kind << "(" << e.paramIdx << ", " << e.value << ")";
}

class RecordingDelegate : public IGEditorDelegate {
public:
    explicit RecordingDelegate(int nParams) : IGEditorDelegate(nParams) {}

    void BeginInformHostOfParamChangeFromUI(int paramIdx) override { edits.push_back({'B', paramIdx, 0.0}); }
    void SendParameterValueFromUI(int paramIdx, double normalized) override {
        edits.push_back({'P', paramIdx, normalized});
        GetParam(paramIdx)->SetNormalized(normalized);
    }
    void EndInformHostOfParamChangeFromUI(int paramIdx) override { edits.push_back({'E', paramIdx, 0.0}); }
    bool EditorContextMenu(int paramIdx, float x, float y) override {
        edits.push_back({'M', paramIdx, static_cast<double>(x + y)});
        return hostHasMenu;
    }

    std::vector<Edit> edits;
    bool hostHasMenu = true;
};

class HeadlessGraphics : public IGraphics {
public:
    HeadlessGraphics(IGEditorDelegate& dlg, int w, int h, float scale = 1.f) : IGraphics(dlg, w, h, 60, scale) {}

    void* OpenWindow(void*) override {
        mOpen = true;
        OnWindowOpened();
        return this;
    }
    void CloseWindow() override { mOpen = false; }
    bool WindowIsOpen() const override { return mOpen; }
    void PlatformResize() override { ++platformResizes; }
    void SetMouseCursor(ECursor c) override { cursor = c; }
    void HideMouseCursor(bool hide) override { cursorHidden = hide; }
    int ShowMessageBox(const char*, const char*, EMsgBoxType) override { return kOK; }
    void PromptForFile(WDL_String& fileName, WDL_String&, EFileAction, const char*) override { fileName.Set(""); }
    bool OpenURL(const char*) override { return false; }

    // The menu answers with the item chosen in advance (negative: dismissed).
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT&) override {
        menu.SetChosenItemIdx(nextMenuChoice);
        return nextMenuChoice >= 0 ? &menu : nullptr;
    }
    void CreatePlatformTextEntry(IControl&, const IText&, const IRECT&, const char* initial, int maxLength) override {
        textEntryInitial = initial;
        textEntryMaxLength = maxLength;
    }

    int platformResizes = 0;
    ECursor cursor = ECursor::ARROW;
    bool cursorHidden = false;
    int nextMenuChoice = -1;
    std::string textEntryInitial;
    int textEntryMaxLength = -2;

private:
    bool mOpen = false;
};

// A bitmap-free control whose clicks and draws are counted.
class ProbeControl : public IControl {
public:
    explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter) : IControl(r, paramIdx) {}
    void Draw(IGraphics& g) override {
        ++draws;
        g.FillRect(color, GetRECT());
    }
    void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
    int presses = 0;
    int draws = 0;
    IColor color = COLOR_WHITE;
};

// The pixel of an ARGB32 surface at (x, y) as 0xAARRGGBB.
inline uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace rztest
