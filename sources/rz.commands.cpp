/*
 * Runs the editor's menu commands against the instrument. runCommand finds the Synth behind the
 * delegate and fills the process-wide program and startup folders from it once. It then wraps the
 * caller's editor in an EditorDialogs and hands off to one helper per command. Each helper asks
 * its questions, calls the instrument and reports failures through that EditorDialogs. The file
 * helpers store the chosen file's folder in File::pathToPrograms or File::pathToStartUp, so the
 * next dialog opens there. EditorDialogs looks the editor up again before every box or dialog, so
 * a command keeps running safely after its editor is gone.
 */
#include "rz.commands.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "IGraphics.h"
#include "IUTF8.h"
#include "synth.h"

using iplug::igraphics::EFileAction;
using iplug::igraphics::EMsgBoxType;
using iplug::igraphics::IControl;
using iplug::igraphics::IGEditorDelegate;
using iplug::igraphics::IGraphics;

// Both start empty; initialiseFolders fills them from the instrument of the first command run.
WDL_String File::pathToPrograms;
WDL_String File::pathToStartUp;

namespace {

// Message texts are cut to this many characters, however long the path they show.
constexpr int kMaxMessageLength = 1023;
// A proposed program file name is at most this many bytes of the program's name.
constexpr int kMaxProgramFileName = 63;
// Extensions passed to the file dialog, for single programs and for whole banks.
constexpr const char* kProgramExtension = "fxp";
constexpr const char* kBankExtension = "fxb";
// The default-path dialog only asks for a folder: any file will do.
constexpr const char* kAnyFileExtension = " ";
// The file name the save-bank dialog proposes.
constexpr const char* kBankFileName = "RZ";
// Proposed in the default-path dialog only to fill the name field; makeNewFilePath drops it again.
constexpr const char* kIgnoredFileName = "[file name is ignored]";
// Used both by replaceIllegalFileChar and by the UTF-8 walk in proposedFileName.
constexpr char kReplacement = '_';

// Set by initialiseFolders and cleared by forgetFolders; while set, later instruments' folder
// paths are ignored.
bool foldersInitialised = false;

// Only the first call after start or after forgetFolders reads the instrument's folders.
void initialiseFolders(const Synth& synth) {
    if (foldersInitialised) return;
    File::pathToPrograms.Set(synth.programFolderPath());
    File::pathToStartUp.Set(synth.homeFolderPath());
    foldersInitialised = true;
}

bool isFolder(const char* path) {
    struct stat status {};
    // The check on *path keeps an empty path from reaching stat, so an empty folder counts as no
    // folder and existingFolderOr falls back.
    return *path && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder that was removed or never set opens the dialog at the home folder instead.
const char* existingFolderOr(const WDL_String& folder, const char* fallback) {
    return isFolder(folder.Get()) ? folder.Get() : fallback;
}

// The program's name as a file name: the characters that file systems refuse, control characters
// and bytes that are not UTF-8 all become underscores, so a dialog never receives them.
WDL_String proposedFileName(const Synth& synth) {
    // Room for kMaxProgramFileName bytes plus the terminator; sizeof name passes all 64 bytes to
    // CopyPresetName.
    char name[kMaxProgramFileName + 1];
    synth.CopyPresetName(synth.GetCurrentPresetIdx(), name, sizeof name);
    replaceIllegalFileChar(name);
    const size_t length = std::strlen(name);
    // Walks whole UTF-8 sequences: a valid sequence is skipped in one step, and a bad or control
    // byte is replaced and passed by one byte, e.g. "Pad\x01" becomes "Pad_".
    for (size_t i = 0; i < length;) {
        const int sequence = iplug::igraphics::UTF8SequenceLength(name + i, length - i);
        // Only single-byte sequences can be control characters; DEL (0x7f) counts as one too.
        const bool control = sequence == 1 && (static_cast<unsigned char>(name[i]) < 0x20 || name[i] == 0x7f);
        if (sequence == 0 || control) {
            name[i++] = kReplacement;
        } else {
            i += static_cast<size_t>(sequence);
        }
    }
    return WDL_String(name);
}

void reportLoadFailure(File::EditorDialogs& dialogs) { dialogs.tell("Error", "Cannot load file!"); }
void reportSaveFailure(File::EditorDialogs& dialogs) { dialogs.tell("Error", "Cannot save file!"); }

void pasteProgram(Synth& synth, File::EditorDialogs& dialogs) {
    if (dialogs.confirm("Paste Program", "Do you really want to overwrite the current program?")) synth.pastePreset();
}

void initProgram(Synth& synth, File::EditorDialogs& dialogs) {
    if (dialogs.confirm("Initialize Program", "Do you really want to initialize the current program?"))
        synth.initProgram();
}

// Program and bank files: the chosen file's folder is remembered whether or not the file could be
// read or written.
template <typename Load>
void loadFile(Synth& synth, File::EditorDialogs& dialogs, const char* extension, Load load) {
    WDL_String file = dialogs.chooseFile(EFileAction::Open, extension,
                                         existingFolderOr(File::pathToPrograms, synth.homeFolderPath()), "");
    // An empty result means the dialog was cancelled or the editor is gone; in either case nothing
    // is loaded and the folder is kept.
    if (file.GetLength() == 0) return;
    // Runs before the load, so the folder is remembered even when the load fails.
    makeNewFilePath(File::pathToPrograms, file);
    if (!load(file.Get())) reportLoadFailure(dialogs);
}

// The current sound is stored into the current program first, under the program lock, so that a
// program change arriving from MIDI meanwhile waits until the file is written.
template <typename Save>
void saveFile(Synth& synth, File::EditorDialogs& dialogs, const char* extension, const char* name, Save save) {
    WDL_String file = dialogs.chooseFile(EFileAction::Save, extension,
                                         existingFolderOr(File::pathToPrograms, synth.homeFolderPath()), name);
    if (file.GetLength() == 0) return;
    makeNewFilePath(File::pathToPrograms, file);
    bool saved = false;
    {
        // The lock is taken only after the dialog has closed, so it is never held while the user
        // picks a file.
        std::lock_guard<iplug::ProgramLock> guard(synth.Programs());
        synth.ModifyCurrentPreset();
        saved = save(file.Get());
    }
    // Reported after the lock is released, so the message box does not hold up program changes.
    if (!saved) reportSaveFailure(dialogs);
}

void loadProgram(Synth& synth, File::EditorDialogs& dialogs) {
    loadFile(synth, dialogs, kProgramExtension, [&](const char* file) { return synth.LoadPresetFromFXP(file); });
}

void saveProgram(Synth& synth, File::EditorDialogs& dialogs) {
    // Kept in a WDL_String that lives until saveFile returns, so the name pointer stays valid
    // through the dialog.
    const WDL_String name = proposedFileName(synth);
    saveFile(synth, dialogs, kProgramExtension, name.Get(),
             [&](const char* file) { return synth.SavePresetAsFXP(file); });
}

void loadBank(Synth& synth, File::EditorDialogs& dialogs) {
    loadFile(synth, dialogs, kBankExtension, [&](const char* file) { return synth.LoadBankFromFXB(file); });
}

void saveBank(Synth& synth, File::EditorDialogs& dialogs) {
    saveFile(synth, dialogs, kBankExtension, kBankFileName,
             [&](const char* file) { return synth.SaveBankAsFXB(file); });
}

// The bank is only remembered here; it is read when the next instrument starts.
void selectStartupBank(Synth& synth, File::EditorDialogs& dialogs) {
    WDL_String file = dialogs.chooseFile(EFileAction::Open, kBankExtension,
                                         existingFolderOr(File::pathToStartUp, synth.homeFolderPath()), "");
    if (file.GetLength() == 0) return;
    // The instrument gets the full file path before makeNewFilePath cuts pathToStartUp down to its
    // folder; pathToPrograms is not touched.
    synth.setStartupFxb(file.Get());
    makeNewFilePath(File::pathToStartUp, file);
}

// Without a startup bank there is nothing to load or unselect (the menu disables both).
void loadStartupBank(Synth& synth, File::EditorDialogs& dialogs) {
    // Copied once, so the path the box shows is the path that gets loaded.
    const WDL_String bank(synth.startupBankPath());
    if (bank.GetLength() == 0) return;
    if (!dialogs.confirm("Load Startup Bank", "The Startup Bank is:\n%s\n\nDo you really want to reload all programs?",
                         bank.Get()))
        return;
    // A failed load is reported only after the user has confirmed it.
    if (!synth.LoadBankFromFXB(bank.Get())) reportLoadFailure(dialogs);
}

void unselectStartupBank(Synth& synth, File::EditorDialogs& dialogs) {
    const WDL_String bank(synth.startupBankPath());
    if (bank.GetLength() == 0) return;
    if (dialogs.confirm("Unselect Startup Bank", "The Startup Bank is:\n%s\n\nDo you really want to unselect it?",
                        bank.Get()))
        synth.unsetStartupFxb();
}

// Only the folder of the returned path counts, whatever name the user typed.
void chooseDefaultProgramPath(Synth& synth, File::EditorDialogs& dialogs) {
    WDL_String file =
        dialogs.chooseFile(EFileAction::Save, kAnyFileExtension,
                           existingFolderOr(File::pathToPrograms, synth.homeFolderPath()), kIgnoredFileName);
    if (file.GetLength() == 0) return;
    makeNewFilePath(File::pathToPrograms, file);
    // Runs only when a file was chosen, after pathToPrograms has been cut to its folder.
    synth.storeProgramPath(&File::pathToPrograms);
}

void reloadConfiguration(Synth& synth, File::EditorDialogs& dialogs) {
    if (!dialogs.confirm("Reload Configuration",
                         "The INI configuration file is:\n%s\n\nDo you really want to reload it?",
                         synth.configFilePath()))
        return;
    // Only a missing file is reported; every other result of loadConfig passes silently.
    if (synth.loadConfig() == Synth::kConfigFileMissing)
        dialogs.tell("Problem with INI File", "The INI file does not exist.");
}

void saveConfiguration(Synth& synth, File::EditorDialogs& dialogs) {
    if (dialogs.confirm("Save Configuration",
                        "The INI configuration file is:\n%s\n\nDo you really want to overwrite it?",
                        synth.configFilePath()))
        synth.saveConfig(Synth::kSaveAllSettings);
}

void saveWindowSize(Synth& synth, File::EditorDialogs& dialogs) {
    // Saved without asking; the box that follows only tells where, and with the editor gone the
    // save still happens without a box.
    synth.saveConfig(Synth::kSaveWindowScale);
    dialogs.tell("Save Window Size",
                 File::EditorDialogs::formatted("The current window size was saved to the INI configuration file:\n%s",
                                                synth.configFilePath())
                     .Get());
}

void toggleMidiThru(Synth& synth) {
    // Flips the switch, then writes only that one setting; no dialog is involved, so it works
    // without an editor.
    synth.setMidiThru(!synth.midiThru());
    synth.saveConfig(Synth::kSaveMidiThru);
}

void toggleIgnoreProgramChange(Synth& synth) {
    synth.setIgnoreProgramChange(!synth.ignoreProgramChange());
    synth.saveConfig(Synth::kSaveIgnoreProgramChange);
}

}  // namespace

// Empties both folders and clears the flag, so the next runCommand reads them again from its
// instrument.
void File::forgetFolders() {
    pathToPrograms.Set("");
    pathToStartUp.Set("");
    foldersInitialised = false;
}

bool File::editorIsStillOpen(const IGEditorDelegate& delegate, const IGraphics* ui) {
    // A null editor never counts as open; otherwise it counts as open only while it is still the
    // delegate's current UI.
    return ui && delegate.GetUI() == ui;
}

IGraphics* File::EditorDialogs::editor() {
    // Forgotten for good once gone, so a later editor at the same address is never taken for it.
    if (mUI && !editorIsStillOpen(mDelegate, mUI)) mUI = nullptr;
    return mUI;
}

int File::EditorDialogs::show(const char* title, const char* text, EMsgBoxType type) {
    IGraphics* ui = editor();
    // Without an editor a yes/no question returns No, so confirm fails; any other box reports OK.
    if (!ui) return type == EMsgBoxType::kMB_YESNO ? iplug::igraphics::kNO : iplug::igraphics::kOK;
    return ui->ShowMessageBox(title, text, type);
}

bool File::EditorDialogs::confirm(const char* title, const char* text) {
    return show(title, text, EMsgBoxType::kMB_YESNO) == iplug::igraphics::kYES;
}

bool File::EditorDialogs::confirm(const char* title, const char* format, const char* path) {
    // The text goes through formatted, so a long path is cut to kMaxMessageLength characters.
    return confirm(title, formatted(format, path).Get());
}

void File::EditorDialogs::tell(const char* title, const char* text) { show(title, text, EMsgBoxType::kMB_OK); }

WDL_String File::EditorDialogs::chooseFile(EFileAction action, const char* extension, const char* folder,
                                           const char* name) {
    IGraphics* ui = editor();
    // An empty result looks the same as a cancel, so the callers' length checks cover a missing
    // editor too.
    if (!ui) return WDL_String();
    // file carries the proposed name in and the chosen path out; path only sets the starting
    // folder and is then dropped.
    WDL_String file(name);
    WDL_String path(folder);
    ui->PromptForFile(file, path, action, extension);
    return file;
}

void File::EditorDialogs::openURL(const char* url) {
    if (IGraphics* ui = editor()) ui->OpenURL(url);
}

WDL_String File::EditorDialogs::formatted(const char* format, const char* path) {
    WDL_String text;
    // Formats at most kMaxMessageLength characters, whatever the length of path.
    text.SetFormatted(kMaxMessageLength, format, path);
    return text;
}

void runCommand(IGEditorDelegate* delegate, IControl* control, File::Command command) {
    // A delegate that is not a Synth runs nothing, and the folders stay unset.
    Synth* synth = dynamic_cast<Synth*>(delegate);
    if (!synth) return;
    initialiseFolders(*synth);
    // Without a control there is no editor, so every question is answered No and no dialog opens;
    // copy, the MIDI switches and the update check still run.
    File::EditorDialogs dialogs(*synth, control ? control->GetUI() : nullptr);
    switch (command) {
        case File::kCopyProgram:
            synth->copyPreset();
            break;
        case File::kPasteProgram:
            pasteProgram(*synth, dialogs);
            break;
        case File::kInitProgram:
            initProgram(*synth, dialogs);
            break;
        case File::kLoadProgram:
            loadProgram(*synth, dialogs);
            break;
        case File::kSaveProgram:
            saveProgram(*synth, dialogs);
            break;
        case File::kLoadBank:
            loadBank(*synth, dialogs);
            break;
        case File::kSaveBank:
            saveBank(*synth, dialogs);
            break;
        case File::kSelectStartupBank:
            selectStartupBank(*synth, dialogs);
            break;
        case File::kLoadStartupBank:
            loadStartupBank(*synth, dialogs);
            break;
        case File::kUnselectStartupBank:
            unselectStartupBank(*synth, dialogs);
            break;
        case File::kDefaultProgramPath:
            chooseDefaultProgramPath(*synth, dialogs);
            break;
        case File::kReloadConfiguration:
            reloadConfiguration(*synth, dialogs);
            break;
        case File::kSaveConfiguration:
            saveConfiguration(*synth, dialogs);
            break;
        case File::kSaveWindowSize:
            saveWindowSize(*synth, dialogs);
            break;
        case File::kMidiThru:
            toggleMidiThru(*synth);
            break;
        case File::kIgnoreProgramChange:
            toggleIgnoreProgramChange(*synth);
            break;
        case File::kCheckForUpdate:
            synth->checkVersionAgainstWeb();
            break;
        // kGlobalMidiSettings, kWindowSize, kGoOnline and kVisitWebSite reach this branch and do
        // nothing here.
        default:
            break;
    }
}

void replaceIllegalFileChar(char* name) {
    // A null name is accepted and left alone.
    if (!name) return;
    for (char* c = name; *c; ++c)
        if (std::strchr("\"*/:<>?\\|", *c)) *c = kReplacement;
}

void makeNewFilePath(WDL_String& path, WDL_String& file) {
    // path takes a copy first; text then points into path's own buffer, and SetLen cuts that
    // buffer in place.
    path.Set(file.Get());
    const char* text = path.Get();
    // Scans back to the last separator, e.g. "C:\Sounds\Pad.fxp" finds a backslash at index 9 and
    // leaves "C:\Sounds". The scan stops at index 1, so a lone leading separator does not count.
    for (int i = path.GetLength() - 1; i >= 1; --i) {
        if (text[i] == '/' || text[i] == '\\') {
            path.SetLen(i);
            return;
        }
    }
    path.Set("");
}
