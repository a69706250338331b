/*
 * Maps window sizes to draw scales and runs the background's right-click menu. OnInit fills the
 * menu with the six size labels, a separator and a save item, and OnMouseDown opens it at the
 * click point. OnPopupMenuSelection then resizes through RZ for a size item or runs the save-size
 * command.
 */
#include "rz.sizemenu.h"

#include "IGraphics.h"
#include "rz.commands.h"
#include "rz.h"

using iplug::igraphics::IMouseMod;
using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;

float GUI::scaleOf(GUISize size) {
    // Sizes outside the six return 0 instead of indexing past kSizes.
    if (size < 0 || size >= kNumSizes) return 0.0f;
    return kSizes[size].scale;
}

IWXSizeContextControl::IWXSizeContextControl(const IRECT& rect, int marker) : IControl(rect, marker) {}

IWXSizeContextControl::~IWXSizeContextControl() = default;

void IWXSizeContextControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
    // Only the right button opens the menu; left clicks on the background do nothing.
    if (!mod.R) return;
    iplug::igraphics::IGEditorDelegate* delegate = GetDelegate();
    iplug::igraphics::IGraphics* ui = GetUI();
    if (!delegate || !ui) return;
    ui->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y));
    // The host may have closed the editor, and this control with it, while the menu was open.
    if (File::editorIsStillOpen(*delegate, ui)) SetDirty(false);
}

void IWXSizeContextControl::OnInit() {
    mMenu.Clear();
    for (const GUI::SizeEntry& size : GUI::kSizes) mMenu.AddItem(size.contextLabel);
    mMenu.AddSeparator();
    mMenu.AddItem("Save Window Size");
}

void IWXSizeContextControl::OnPopupMenuSelection(IPopupMenu* menu) {
    if (!menu) return;
    const int chosen = menu->GetChosenItemIdx();
    RZ* rz = dynamic_cast<RZ*>(GetDelegate());
    // Items 0..5 are the sizes and item 6 is the separator, so the save item sits at position 7.
    if (chosen >= 0 && chosen < GUI::kNumSizes) {
        if (rz) rz->resizeUI(static_cast<GUI::GUISize>(chosen));
    } else if (chosen == kSaveWindowSizeItem) {
        runCommand(GetDelegate(), this, File::kSaveWindowSize);
    }
}

// Draws nothing, since the control only catches clicks.
void IWXSizeContextControl::Draw(iplug::igraphics::IGraphics& g) { (void)g; }
