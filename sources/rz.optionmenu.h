#pragma once
// The options button in the editor's header: a menu of every command, rebuilt at each press so
// that its enabled items and check marks show the instrument as it is now.

#include "IControl.h"
#include "IPopupMenu.h"

class Synth;

class IWXOptionMenu : public iplug::igraphics::IControl {
public:
    explicit IWXOptionMenu(const iplug::igraphics::IRECT& rect);
    ~IWXOptionMenu() override;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnMouseOut() override;
    void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu) override;
    // The button's picture is part of the background.
    void Draw(iplug::igraphics::IGraphics& g) override;

private:
    // The menu of every command for the instrument's present state.
    static void buildMenu(iplug::igraphics::IPopupMenu& menu, const Synth& synth);

    iplug::igraphics::IPopupMenu mMenu;
};
