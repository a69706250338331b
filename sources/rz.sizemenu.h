#pragma once
// The six window sizes and the context menu on the editor's bare background that offers them,
// together with saving the current size to the configuration file.

#include "IControl.h"
#include "IPopupMenu.h"

namespace GUI {

enum GUISize { k50Percent, k75Percent, k100Percent, k200Percent, k400Percent, k800Percent, kNumSizes };

struct SizeEntry {
    const char* contextLabel;  // in the background's context menu
    const char* optionsLabel;  // in the options menu's "Window Size" sub-menu
    float scale;
};

// "100%" is the window a fresh instrument opens with. The labels are the menus' wording, not a
// formula: the scales are what each size draws at.
constexpr SizeEntry kSizes[kNumSizes] = {
    {"Set Windows Size to 50%", "50%", 0.25f},  {"Set Windows Size to 75%", "75%", 0.375f},
    {"Set Windows Size to 100%", "100%", 0.5f}, {"Set Windows Size to 200%", "200%", 0.70710677f},
    {"Set Windows Size to 400%", "400%", 1.0f}, {"Set Windows Size to 800%", "800%", 2.0f},
};

// The scale of a size; 0 (which no resize accepts) for anything that is not one of the six.
float scaleOf(GUISize size);

}  // namespace GUI

// Covers the whole window under every other control, so only clicks on the bare background reach
// it; the right button opens the size menu there.
class IWXSizeContextControl : public iplug::igraphics::IControl {
public:
    // Positions of the menu's items.
    static constexpr int kSaveWindowSizeItem = GUI::kNumSizes + 1;

    IWXSizeContextControl(const iplug::igraphics::IRECT& rect, int marker);
    ~IWXSizeContextControl() override;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnInit() override;
    void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu) override;
    void Draw(iplug::igraphics::IGraphics& g) override;

private:
    iplug::igraphics::IPopupMenu mMenu;
};
