#pragma once
// The program display in the editor's header: the current program's number and name. A click on
// the name renames the program in place; a click anywhere else on the display opens a menu of all
// programs in sub-menus of sixteen.

#include <string>

#include "IControls.h"
#include "IPopupMenu.h"

class Synth;

class IWXPresetMenu : public iplug::igraphics::IButtonControlBase {
public:
    static constexpr int kMaxEntryLength = 253;
    // Cuts, in characters: the name as displayed, a menu item with its number, a new name.
    static constexpr int kDisplayedNameLength = 30;
    static constexpr int kMenuItemLength = 31;
    static constexpr int kStoredNameLength = 27;
    static constexpr int kProgramsPerSubmenu = 16;

    IWXPresetMenu(const iplug::igraphics::IRECT& numberRect, const iplug::igraphics::IRECT& nameRect);
    ~IWXPresetMenu() override = default;

    void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
    void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu) override;
    void OnTextEntryCompletion(const char* text) override;
    void Draw(iplug::igraphics::IGraphics& g) override;

    // Rebuilds the menu of all programs and opens it.
    void doPopupMenu();

    // Called on the editor's idle tick: redraws the display when the current program or its name
    // is no longer the one shown (changed by the host, by MIDI or by a file command).
    void followProgram();

    const iplug::igraphics::IPopupMenu& menu() const { return mMenu; }
    const std::string& numberText() const { return mNumberText; }
    const std::string& nameText() const { return mNameText; }

    // A program name made fit to show: bytes that are not UTF-8 and control characters become the
    // replacement character, and the text is cut to its first maxCharacters characters.
    static std::string displayText(const char* name, int maxCharacters);
    // The program number as the display shows it: two digits.
    static std::string numberTextOf(int program);

private:
    Synth* synth() const;
    std::string currentName() const;

    iplug::igraphics::IPopupMenu mMenu;
    std::string mNumberText;
    std::string mNameText;
    iplug::igraphics::IRECT mNumberRect;
    iplug::igraphics::IRECT mNameRect;
    iplug::igraphics::IText mStyle;
};
