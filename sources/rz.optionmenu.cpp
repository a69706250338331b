/*
 * Runs the options button: each press rebuilds a popup from kTopItems and the Synth's present
 * state, then shows it at the click point. A top-level item's index equals its File::Command,
 * because separators take an index too. submenuOf and the selection handler rely on that match. A
 * chosen submenu index is shifted by its submenu's first command. The window-size submenu is
 * handled apart from runCommand: the chosen index is cast straight to a GUISize.
 */
#include "rz.optionmenu.h"

#include "IGraphics.h"
#include "makersite.h"
#include "rz.commands.h"
#include "rz.h"
#include "rz.sizemenu.h"

using iplug::igraphics::ECursor;
using iplug::igraphics::IMouseMod;
using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;

namespace {

using Item = IPopupMenu::Item;

// The top menu, in command order; a null text is a separator.
constexpr const char* kTopItems[] = {
    "Copy Program",
    "Paste Program",
    "Init Program",
    nullptr,
    "Load Program",
    "Save Program",
    "Load Bank",
    "Save Bank",
    nullptr,
    "Select Startup Bank",
    "Load Startup Bank",
    "Unselect Startup Bank",
    nullptr,
    "Default Path for Program Files...",
    "Global MIDI Settings...",
    "Reload Configuration",
    "Save Configuration",
    nullptr,
    "Window Size",
    "Save Window Size",
    nullptr,
    "Go Online...",
};

// Check marks mirror the Synth's flags. Item 0 is MIDI Thru and item 1 is Ignore Program Change;
// their indices are later offset by File::kMidiThru.
IPopupMenu* midiSettingsMenu(const Synth& synth) {
    auto* menu = new IPopupMenu;
    menu->AddItem("MIDI Thru", -1, synth.midiThru() ? Item::kChecked : Item::kNoFlags);
    menu->AddItem("Ignore Program Change", -1, synth.ignoreProgramChange() ? Item::kChecked : Item::kNoFlags);
    return menu;
}

// One entry per GUI::kSizes entry, in order, so the chosen index can be cast directly to a
// GUI::GUISize.
IPopupMenu* windowSizeMenu() {
    auto* menu = new IPopupMenu;
    for (const GUI::SizeEntry& size : GUI::kSizes) menu->AddItem(size.optionsLabel);
    return menu;
}

// The chosen index here is later added to File::kCheckForUpdate.
IPopupMenu* goOnlineMenu() {
    auto* menu = new IPopupMenu;
    menu->AddItem("Check Online for Update");
    menu->AddItem(makersite::kName);
    return menu;
}

// Finds a submenu by looking up the top-level item whose index is the command. Returns null if
// there is no such item or it has no submenu.
IPopupMenu* submenuOf(const IPopupMenu& menu, File::Command command) {
    const Item* item = menu.GetItem(command);
    return item ? item->GetSubmenu() : nullptr;
}

}  // namespace

IWXOptionMenu::IWXOptionMenu(const IRECT& rect) : IControl(rect) {}

IWXOptionMenu::~IWXOptionMenu() = default;

// Clears and rebuilds every item so that enabled states and checks match the present state. The
// loop index is the command number, even for separators.
void IWXOptionMenu::buildMenu(IPopupMenu& menu, const Synth& synth) {
    menu.Clear();
    // An empty startup-bank path disables loading and unselecting the startup bank.
    const bool noStartupBank = *synth.startupBankPath() == '\0';
    for (int command = 0; command < static_cast<int>(std::size(kTopItems)); ++command) {
        const char* text = kTopItems[command];
        if (!text) {
            menu.AddSeparator();
            continue;
        }
        IPopupMenu* submenu = command == File::kGlobalMidiSettings ? midiSettingsMenu(synth)
                              : command == File::kWindowSize       ? windowSizeMenu()
                              : command == File::kGoOnline         ? goOnlineMenu()
                                                                   : nullptr;
        Item* item = submenu ? menu.AddItem(text, submenu) : menu.AddItem(text);
        // Paste is off until a program has been copied.
        const bool disabled =
            (command == File::kPasteProgram && !synth.hasCopiedProgram()) ||
            ((command == File::kLoadStartupBank || command == File::kUnselectStartupBank) && noStartupBank);
        item->SetEnabled(!disabled);
    }
}

// Does nothing unless the delegate is a Synth and a UI exists. The zero-size rectangle anchors the
// menu at the click point.
void IWXOptionMenu::OnMouseDown(float x, float y, const IMouseMod& mod) {
    (void)mod;
    iplug::igraphics::IGEditorDelegate* delegate = GetDelegate();
    iplug::igraphics::IGraphics* ui = GetUI();
    const Synth* synth = dynamic_cast<const Synth*>(delegate);
    if (!synth || !ui) return;
    buildMenu(mMenu, *synth);
    ui->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y));
    // The host may have closed the editor, and this control with it, during the menu or a command.
    if (File::editorIsStillOpen(*delegate, ui)) ui->SetAllControlsDirty();
}

// Shows a hand cursor while over the button, restored to an arrow by OnMouseOut.
void IWXOptionMenu::OnMouseOver(float x, float y, const IMouseMod& mod) {
    IControl::OnMouseOver(x, y, mod);
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::HAND);
}

void IWXOptionMenu::OnMouseOut() {
    IControl::OnMouseOut();
    if (GetUI()) GetUI()->SetMouseCursor(ECursor::ARROW);
}

// Compares the reporting menu against each submenu of mMenu to learn where the choice came from.
void IWXOptionMenu::OnPopupMenuSelection(IPopupMenu* menu) {
    if (!menu) return;
    const int chosen = menu->GetChosenItemIdx();
    // Checked before the negative-index test; a cancelled size choice simply does nothing.
    if (menu == submenuOf(mMenu, File::kWindowSize)) {
        RZ* rz = dynamic_cast<RZ*>(GetDelegate());
        if (rz && chosen >= 0) rz->resizeUI(static_cast<GUI::GUISize>(chosen));
        return;
    }
    if (chosen < 0) return;
    int command = chosen;
    // Example: choosing the second MIDI entry (index 1) gives File::kMidiThru + 1.
    if (menu == submenuOf(mMenu, File::kGlobalMidiSettings)) command += File::kMidiThru;
    if (menu == submenuOf(mMenu, File::kGoOnline)) command += File::kCheckForUpdate;
    // The home-page command opens the link directly instead of going through runCommand.
    if (command == File::kVisitWebSite) {
        if (GetUI()) GetUI()->OpenURL(makersite::kHomePageURL);
        return;
    }
    runCommand(GetDelegate(), this, static_cast<File::Command>(command));
}

void IWXOptionMenu::Draw(iplug::igraphics::IGraphics& g) { (void)g; }
