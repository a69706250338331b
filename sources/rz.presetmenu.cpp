/*
 * Shows and edits the current program's number and name. Draw rebuilds both texts from the Synth
 * delegate on every draw and keeps them, so followProgram can compare fresh texts with what was
 * last drawn and redraw only on a difference. A click on the name rectangle opens a text field,
 * and the finished text, cut to kStoredNameLength characters, becomes the current program's name.
 * Any other click builds a two-level menu, and OnPopupMenuSelection maps the chosen sub-menu and
 * item back to a program index. Every path returns early when the delegate is not a Synth.
 */
#include "rz.presetmenu.h"

#include <cstdio>

#include "IGraphics.h"
#include "IUTF8.h"
#include "rz.controls.h"
#include "synth.h"

using namespace iplug::igraphics;

namespace {

constexpr float kDisplayTextSize = 28.f;
const IColor kDisplayColor(192, 255, 255, 255);
// Three UTF-8 bytes that displayText appends and counts as a single character.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

// Only ever tested on single-byte sequences, so this catches the ASCII codes below space and DEL.
bool isControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The label keeps a full range of sixteen even for a shorter last sub-menu: 40 programs give "32 -
// 47" for the last one.
std::string submenuTitle(int first, int last) {
    char title[32];
    std::snprintf(title, sizeof title, "%02d - %02d", first, last);
    return title;
}

}  // namespace

IWXPresetMenu::IWXPresetMenu(const IRECT& numberRect, const IRECT& nameRect)
    : IButtonControlBase(numberRect.Union(nameRect)),
      mNumberRect(numberRect),
      mNameRect(nameRect),
      mStyle(kDisplayTextSize, kDisplayColor, kEditorFont, EAlign::Center, EVAlign::Middle) {}

std::string IWXPresetMenu::displayText(const char* name, int maxCharacters) {
    const std::string valid = MakeValidUTF8(name ? name : "");
    std::string shown;
    int characters = 0;
    // Counts characters, not bytes: each pass takes one whole UTF-8 sequence. For example,
    // "ab\tcd" with maxCharacters 3 gives "ab" followed by the replacement character, and stops
    // there.
    for (size_t i = 0; i < valid.size() && characters < maxCharacters; ++characters) {
        const int length = UTF8SequenceLength(valid.c_str() + i, valid.size() - i);
        const unsigned char first = static_cast<unsigned char>(valid[i]);
        if (length == 1 && isControlCharacter(first))
            shown += kReplacementCharacter;
        else
            shown.append(valid, i, length);
        i += length;
    }
    return shown;
}

std::string IWXPresetMenu::numberTextOf(int program) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", program);
    return number;
}

// Null when the editor's delegate is not a Synth; every caller checks for that.
Synth* IWXPresetMenu::synth() const { return dynamic_cast<Synth*>(GetDelegate()); }

std::string IWXPresetMenu::currentName() const {
    const Synth* instrument = synth();
    return instrument ? instrument->GetPresetName(instrument->GetCurrentPresetIdx()) : "";
}

void IWXPresetMenu::Draw(IGraphics& g) {
    const Synth* instrument = synth();
    if (!instrument) return;
    // Kept so that followProgram can detect a change without drawing.
    mNumberText = numberTextOf(instrument->GetCurrentPresetIdx());
    mNameText = displayText(currentName().c_str(), kDisplayedNameLength);
    g.DrawText(mStyle, mNumberText.c_str(), mNumberRect);
    g.DrawText(mStyle, mNameText.c_str(), mNameRect);
}

void IWXPresetMenu::followProgram() {
    const Synth* instrument = synth();
    if (!instrument) return;
    // Builds the texts exactly as Draw does, so any difference means the display is stale.
    // SetDirty(false) asks for a redraw without triggering the control's action.
    if (numberTextOf(instrument->GetCurrentPresetIdx()) != mNumberText ||
        displayText(currentName().c_str(), kDisplayedNameLength) != mNameText)
        SetDirty(false);
}

void IWXPresetMenu::OnMouseDown(float x, float y, const IMouseMod&) {
    IGraphics* ui = GetUI();
    if (!ui) return;
    // Marked before the menu or the field opens: both may keep the editor busy, and the editor may
    // even be closed meanwhile, after which this control must not be touched.
    ui->SetAllControlsDirty();
    // The field starts with the full stored name, not the shortened displayed one.
    if (mNameRect.Contains(x, y))
        ui->CreateTextEntry(*this, mStyle, mNameRect, currentName().c_str(), kMaxEntryLength);
    else
        doPopupMenu();
}

void IWXPresetMenu::doPopupMenu() {
    const Synth* instrument = synth();
    IGraphics* ui = GetUI();
    if (!instrument || !ui) return;
    const int current = instrument->GetCurrentPresetIdx();
    const int count = instrument->NPresets();
    mMenu.Clear();
    IPopupMenu* submenu = nullptr;
    for (int i = 0; i < count; ++i) {
        // A new sub-menu starts at every multiple of kProgramsPerSubmenu, including i = 0, so
        // submenu is set before its first use. With 40 programs, sub-menus start at 0, 16 and 32.
        if (i % kProgramsPerSubmenu == 0) {
            submenu = new IPopupMenu;
            mMenu.AddItem(submenuTitle(i, i + kProgramsPerSubmenu - 1).c_str(), submenu);
        }
        // Items read "NN: name", cut to kMenuItemLength characters with the number included; only
        // the current program is checked.
        const std::string item = numberTextOf(i) + ": " + instrument->GetPresetName(i);
        submenu->AddItem(displayText(item.c_str(), kMenuItemLength).c_str(), -1,
                         i == current ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags);
    }
    ui->CreatePopupMenu(*this, mMenu, GetRECT());
}

void IWXPresetMenu::OnPopupMenuSelection(IPopupMenu* menu) {
    Synth* instrument = synth();
    // A dismissed menu reports a negative chosen index and changes nothing.
    if (!menu || !instrument || menu->GetChosenItemIdx() < 0) return;
    // The top level holds only sub-menus, so the chosen sub-menu's position gives its first
    // program: position 2, item 5 selects program 2*16+5 = 37.
    for (int i = 0; i < mMenu.NItems(); ++i) {
        if (mMenu.GetItem(i)->GetSubmenu() != menu) continue;
        instrument->changePreset(i * kProgramsPerSubmenu + menu->GetChosenItemIdx());
        return;
    }
}

void IWXPresetMenu::OnTextEntryCompletion(const char* text) {
    Synth* instrument = synth();
    if (!instrument) return;
    // The typed text is cleaned and cut the same way as a displayed name before it is stored; the
    // redraw then shows it.
    instrument->ModifyCurrentPreset(displayText(text, kStoredNameLength).c_str());
    SetDirty(false);
}
