#pragma once
// The editor's commands: the program clipboard, program and bank files, the startup bank, the
// folder for program files, the configuration file, the window size and the global MIDI switches.
// Each asks for confirmation where it overwrites something, runs its file dialog, calls the
// instrument and reports failures in message boxes of the editor it was given.

#include "IGraphicsStructs.h"
#include "wdlstring.h"

namespace iplug {
namespace igraphics {
class IControl;
class IGEditorDelegate;
class IGraphics;
}  // namespace igraphics
}  // namespace iplug

namespace File {

// Each value is the position of its item in the options menu; the sub-menus' items continue the
// numbering at 22 and 25. The missing values are separators and the sub-menu items themselves.
enum Command {
    kCopyProgram = 0,
    kPasteProgram = 1,
    kInitProgram = 2,
    kLoadProgram = 4,
    kSaveProgram = 5,
    kLoadBank = 6,
    kSaveBank = 7,
    kSelectStartupBank = 9,
    kLoadStartupBank = 10,
    kUnselectStartupBank = 11,
    kDefaultProgramPath = 13,
    kGlobalMidiSettings = 14,
    kReloadConfiguration = 15,
    kSaveConfiguration = 16,
    kWindowSize = 18,
    kSaveWindowSize = 19,
    kGoOnline = 21,
    kMidiThru = 22,
    kIgnoreProgramChange = 23,
    kCheckForUpdate = 25,
    kVisitWebSite = 26,
};

// Where the program, bank and default-path dialogs open, and where the startup-bank dialog opens.
// Shared by every instance in the process and set from the instrument of the first command; the
// program folder reaches the configuration file only through "Default Path for Program Files...".
extern WDL_String pathToPrograms;
extern WDL_String pathToStartUp;

// Lets the next command set both folders afresh, as in a new process.
void forgetFolders();

// A host may close the editor while one of its modal menus, boxes or dialogs is open: after each,
// the editor is asked for again rather than trusting a pointer taken before.
bool editorIsStillOpen(const iplug::igraphics::IGEditorDelegate& delegate, const iplug::igraphics::IGraphics* ui);

// The boxes, file dialogs and browser of the editor a command was started from. Once that editor
// has gone, no box is shown, no dialog opens and a question counts as answered "No"; what the user
// had answered before is still carried out.
class EditorDialogs {
public:
    EditorDialogs(const iplug::igraphics::IGEditorDelegate& delegate, iplug::igraphics::IGraphics* ui)
        : mDelegate(delegate), mUI(ui) {}

    // The box's answer: OK, Yes or No.
    int show(const char* title, const char* text, iplug::igraphics::EMsgBoxType type);
    // True only when the user answered "Yes".
    bool confirm(const char* title, const char* text);
    // The same with the one path the text shows in place of its "%s".
    bool confirm(const char* title, const char* format, const char* path);
    void tell(const char* title, const char* text);
    // The chosen file's full path; empty when cancelled.
    WDL_String chooseFile(iplug::igraphics::EFileAction action, const char* extension, const char* folder,
                          const char* name);
    void openURL(const char* url);

    // A message text showing one path, cut to the longest text a box shows.
    static WDL_String formatted(const char* format, const char* path);

private:
    iplug::igraphics::IGraphics* editor();

    const iplug::igraphics::IGEditorDelegate& mDelegate;
    iplug::igraphics::IGraphics* mUI;
};

}  // namespace File

// Runs one command for the instrument behind `delegate`; the caller's editor shows the dialogs.
void runCommand(iplug::igraphics::IGEditorDelegate* delegate, iplug::igraphics::IControl* control,
                File::Command command);

// Replaces each of " * / : < > ? \ | by an underscore, in place; other bytes are kept.
void replaceIllegalFileChar(char* name);

// Sets `path` to the folder of `file` (without its last separator, slash or backslash); empty
// when `file` has no separator after its first character.
void makeNewFilePath(WDL_String& path, WDL_String& file);
