// The editor's commands through the options menu on a real instrument: confirmations answered
// both ways, program and bank files through real files, the error boxes, the remembered folders,
// the startup bank and the configuration file, and an editor that the host closes while a box or
// dialog is open.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor_options_session.h"
#include "makersite.h"

namespace {

namespace fs = std::filesystem;
using editortest::EditorSession;
using iplug::igraphics::EFileAction;
using iplug::igraphics::kNO;
using iplug::igraphics::kYES;

// Every helper below reads or writes this one parameter through its normalized value, so the tests
// set and compare exact doubles in the 0..1 range, such as 0.25 or 0.3.
constexpr int kParam = 0;  // any parameter serves; this one is "Volume Percussive"

// Reads the instrument's own parameter rather than an editor control, so the checks still work
// after the editor has been closed, as in the closed-editor cases.
double value(const EditorSession& editor) { return editor.rz->GetParam(kParam)->GetNormalized(); }
void setValue(EditorSession& editor, double normalized) { editor.rz->GetParam(kParam)->SetNormalized(normalized); }

// Reads the name stored for a program by its index, whether or not that program is the current
// one.
std::string programName(const EditorSession& editor, int program) { return editor.rz->GetPresetName(program); }
// Renames the stored program directly without restoring it, so the current sound and the current
// program index stay as they were.
void setProgramName(EditorSession& editor, int program, const char* name) {
    editor.rz->GetPreset(program)->SetName(name);
}

// Checks all three recorded fields of one message box; EXPECT rather than ASSERT lets a single
// failure report every field that differs.
void expectBox(const editortest::Record::Box& box, const std::string& title, const std::string& text,
               iplug::igraphics::EMsgBoxType type) {
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.type, type);
}

// The cases cover each of the nine refused characters, bytes above 0x7F that must pass unchanged,
// a tab that stays, and the empty string, which must stay empty.
TEST(FileNames, IllegalCharactersBecomeUnderscoresAndEverythingElseStays) {
    struct Case {
        std::string name, expected;
    };
    const Case kCases[] = {
        {"Pad/Strings: Warm?", "Pad_Strings_ Warm_"},
        {"\"*/:<>?\\|", "_________"},
        {"?leading and trailing|", "_leading and trailing_"},
        {"Fl\xc3\xbcgel \xff\x80", "Fl\xc3\xbcgel \xff\x80"},
        {"tab\tstays", "tab\tstays"},
        {"", ""},
    };
    // SCOPED_TRACE labels every failure with the input name, because the same loop runs all cases.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        // replaceIllegalFileChar edits the buffer in place and swaps one character for one
        // character, so the std::string keeps its length and can be compared whole afterwards.
        replaceIllegalFileChar(name.data());
        EXPECT_EQ(name, c.expected);
    }
}

// Both '/' and '\\' count as separators, so "C:\\Banks\\live.fxb" gives "C:\\Banks". A leading
// separator gives "" rather than "/", and "a/" gives "a".
TEST(FileNames, TheFolderOfAPathIsWhatPrecedesItsLastSeparator) {
    struct Case {
        const char* file;
        const char* folder;
    };
    const Case kCases[] = {
        {"/Users/me/Banks/live.fxb", "/Users/me/Banks"},
        {"live.fxb", ""},
        {"C:\\Banks\\live.fxb", "C:\\Banks"},
        {"/home/me/mixed\\sep/x.fxp", "/home/me/mixed\\sep"},
        {"/live.fxb", ""},
        {"a/", "a"},
        {"/", ""},
        {"", ""},
        {"/my folder/it's \"quoted\"/\xc3\xa9t\xc3\xa9.fxp", "/my folder/it's \"quoted\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        WDL_String file(c.file);
        // The folder starts as "previous" so that an empty expected result proves the old value
        // was replaced rather than left in place.
        WDL_String folder("previous");
        makeNewFilePath(folder, file);
        EXPECT_STREQ(folder.Get(), c.folder);
        // The chosen path itself must come back untouched; only the folder argument is written.
        EXPECT_STREQ(file.Get(), c.file);
    }
}

// item is the menu entry, and title and text are the expected question. prepare builds a state in
// which the command would visibly change something, and done reports whether that change happened.
// text is a function because some messages contain the session's own paths.
struct ConfirmationCase {
    const char* item;
    const char* title;
    std::function<std::string(EditorSession&)> text;
    std::function<void(EditorSession&)> prepare;
    std::function<bool(EditorSession&)> done;
};

// Lies under the session's temporary home, so each EditorSession gets its own bank file; the
// prepare step that saves there creates the "banks" folder first.
std::string bankPath(const EditorSession& editor) { return editor.home.path() + "/banks/start.fxb"; }

const ConfirmationCase kConfirmations[] = {
    {"Paste Program", "Paste Program",
     [](EditorSession&) { return std::string("Do you really want to overwrite the current program?"); },
     [](EditorSession& e) {
         // Copy Program holds 0.25; the value then moves to 0.75, so only a paste can bring it
         // back to 0.25.
         setValue(e, 0.25);
         e.choose({"Copy Program"});
         setValue(e, 0.75);
     },
     [](EditorSession& e) { return value(e) == 0.25; }},
    {"Init Program", "Initialize Program",
     [](EditorSession&) { return std::string("Do you really want to initialize the current program?"); },
     [](EditorSession& e) { setValue(e, 0.123); },
     [](EditorSession& e) {
         // An initialized program must show both the parameter's default value and the name
         // "Init"; either one alone would not prove the command ran.
         return value(e) == e.rz->GetParam(kParam)->GetDefault(true) &&
                programName(e, e.rz->GetCurrentPresetIdx()) == "Init";
     }},
    {"Load Startup Bank", "Load Startup Bank",
     [](EditorSession& e) {
         return "The Startup Bank is:\n" + bankPath(e) + "\n\nDo you really want to reload all programs?";
     },
     [](EditorSession& e) {
         // Program 7 is saved into the bank as "Bank Seven" and then renamed, so only reloading
         // the startup bank can restore the saved name.
         setProgramName(e, 7, "Bank Seven");
         fs::create_directories(e.home.path() + "/banks");
         ASSERT_TRUE(e.rz->SaveBankAsFXB(bankPath(e).c_str()));
         setProgramName(e, 7, "Changed");
         e.rz->setStartupFxb(bankPath(e).c_str());
     },
     [](EditorSession& e) { return programName(e, 7) == "Bank Seven"; }},
    {"Unselect Startup Bank", "Unselect Startup Bank",
     [](EditorSession& e) { return "The Startup Bank is:\n" + bankPath(e) + "\n\nDo you really want to unselect it?"; },
     [](EditorSession& e) { e.rz->setStartupFxb(bankPath(e).c_str()); },
     [](EditorSession& e) {
         // Unselecting must clear both the path held in memory and the key in the configuration
         // file; done expects configKey to report the key as "<missing>".
         return *e.rz->startupBankPath() == '\0' && e.configKey("Startup Bank", "File") == "<missing>";
     }},
    {"Reload Configuration", "Reload Configuration",
     [](EditorSession& e) {
         // The configuration file on disk turns MIDI Thru on while the running instrument still
         // has it off, so only a reload can make midiThru() true.
         return "The INI configuration file is:\n" + e.home.configFile() + "\n\nDo you really want to reload it?";
     },
     [](EditorSession& e) { ConfigHome::writeFile(e.home.configFile(), "[MIDI Global]\nMIDI Thru=true\n"); },
     [](EditorSession& e) { return e.rz->midiThru(); }},
    {"Save Configuration", "Save Configuration",
     [](EditorSession& e) {
         // MIDI Thru is changed only in memory, so the file holds "true" only after a save.
         return "The INI configuration file is:\n" + e.home.configFile() + "\n\nDo you really want to overwrite it?";
     },
     [](EditorSession& e) { e.rz->setMidiThru(true); },
     [](EditorSession& e) { return e.configKey("MIDI Global", "MIDI Thru") == "true"; }},
};

// Every case runs once per answer in a fresh EditorSession, so state changed by a Yes cannot leak
// into the No run or into the next case.
TEST(Commands, EachConfirmationProceedsOnYesOnlyAndNoChangesNothing) {
    for (const ConfirmationCase& c : kConfirmations) {
        for (int answer : {kYES, kNO}) {
            SCOPED_TRACE(std::string(c.item) + (answer == kYES ? ": Yes" : ": No"));
            EditorSession editor;
            c.prepare(editor);
            // prepare may itself run commands, so its boxes are dropped and only the box of the
            // command under test is counted.
            editor.record.boxes.clear();
            // The scripted answer is used by the one question box that the command shows.
            editor.script.boxAnswers.push_back(answer);
            editor.choose({c.item});
            // Exactly one box must appear: the question. A successful Yes and any No must not add
            // a second box.
            ASSERT_EQ(editor.record.boxes.size(), 1u);
            expectBox(editor.record.boxes[0], c.title, c.text(editor), iplug::igraphics::kMB_YESNO);
            // done must be true after Yes and false after No, which shows that No changes nothing.
            EXPECT_EQ(c.done(editor), answer == kYES);
        }
    }
}

// However long the path, a box's text stays within what a box shows.
TEST(Commands, AMessageShowingAnOverlongPathIsCut) {
    EditorSession editor;
    // The path is "/" plus 2000 letters; the prefix "The Startup Bank is:\n" has 21 characters, so
    // only the first 1002 characters of the path fit into 1023 and the question at the end is cut
    // off entirely.
    const std::string bank = "/" + std::string(2000, 'b') + ".fxb";
    editor.rz->setStartupFxb(bank.c_str());
    editor.script.boxAnswers.push_back(kNO);
    editor.choose({"Unselect Startup Bank"});
    ASSERT_EQ(editor.record.boxes.size(), 1u);
    const std::string shown = editor.record.boxes[0].text;
    EXPECT_EQ(shown.size(), 1023u);
    EXPECT_EQ(shown, ("The Startup Bank is:\n" + bank).substr(0, 1023));
}

// The current sound goes into the file even when it was never stored into its program.
TEST(Commands, ProgramAndBankFilesRoundTripThroughTheDialogs) {
    // save and load are the two menu entries, proposedName is the name the save dialog must offer,
    // and file is the target relative to the session home.
    struct Case {
        const char* save;
        const char* load;
        const char* extension;
        const char* proposedName;
        const char* file;
    };
    // A bank proposes "RZ" while a program proposes its own name; the bank path holds bytes above
    // 0x7F, a space and quotes, which must pass through the dialogs as given.
    const Case kCases[] = {
        {"Save Program", "Load Program", "fxp", "Warm Pad", "my programs/Warm Pad.fxp"},
        {"Save Bank", "Load Bank", "fxb", "RZ", "my banks/\xc3\xa9t\xc3\xa9 \"live\".fxb"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.save);
        EditorSession editor;
        const std::string file = editor.home.path() + "/" + c.file;
        const std::string folder = fs::path(file).parent_path().string();
        // The command does not create folders, as the "vanished folder" error case shows, so the
        // target folder is made here.
        fs::create_directories(folder);
        editor.rz->RestorePreset(0);  // a program with content, as a bank gives it
        // Program 5 is renamed so that loading a bank, but not loading a program, can be told
        // apart by its name.
        setProgramName(editor, 0, "Warm Pad");
        setProgramName(editor, 5, "Five");
        // 0.3 is only the live value and is not stored into program 0 before saving.
        setValue(editor, 0.3);

        editor.script.fileAnswers.push_back(file);
        editor.choose({c.save});
        ASSERT_TRUE(fs::exists(file));
        // After saving, the live value, both names and the stored program 0 (through
        // ModifyCurrentPreset) all change, so a later 0.3 can only come from the file.
        setValue(editor, 0.9);
        setProgramName(editor, 0, "Renamed");
        setProgramName(editor, 5, "Renamed");
        editor.rz->ModifyCurrentPreset();

        editor.script.fileAnswers.push_back(file);
        editor.choose({c.load});
        // Restoring program 0 from storage shows that the loaded content went into the program and
        // not just into the live parameter.
        editor.rz->RestorePreset(0);
        EXPECT_EQ(value(editor), 0.3);
        EXPECT_EQ(programName(editor, 0), "Warm Pad");
        // A program file leaves the other programs alone.
        EXPECT_EQ(programName(editor, 5), std::string(c.extension) == "fxb" ? "Five" : "Renamed");
        // A successful save and load must show no box at all.
        EXPECT_TRUE(editor.record.boxes.empty());

        // The save dialog opens at home because no folder has been remembered yet; the load dialog
        // opens at the saved file's folder and proposes no name.
        ASSERT_EQ(editor.record.dialogs.size(), 2u);
        const editortest::Record::Dialog& saveDialog = editor.record.dialogs[0];
        EXPECT_EQ(saveDialog.action, EFileAction::Save);
        EXPECT_EQ(saveDialog.extension, c.extension);
        EXPECT_EQ(saveDialog.name, c.proposedName);
        EXPECT_EQ(saveDialog.folder, editor.home.path());
        const editortest::Record::Dialog& loadDialog = editor.record.dialogs[1];
        EXPECT_EQ(loadDialog.action, EFileAction::Open);
        EXPECT_EQ(loadDialog.extension, c.extension);
        EXPECT_EQ(loadDialog.name, "");
        EXPECT_EQ(loadDialog.folder, folder);
    }
}

TEST(Commands, AFileThatCannotBeReadOrWrittenShowsTheErrorBoxAndItsFolderIsStillRemembered) {
    // The cases are a missing file, a file too short to be a program, a valid program file given
    // to Load Bank, an empty bank, a save into a folder that does not exist, a save onto a folder,
    // and a save below a regular file.
    struct Case {
        const char* item;
        const char* file;  // under the test folder
        const char* message;
    };
    const Case kCases[] = {
        {"Load Program", "missing.fxp", "Cannot load file!"},
        {"Load Program", "garbage.fxp", "Cannot load file!"},
        {"Load Bank", "program.fxp", "Cannot load file!"},
        {"Load Bank", "empty.fxb", "Cannot load file!"},
        {"Save Program", "vanished folder/x.fxp", "Cannot save file!"},
        {"Save Bank", "a folder", "Cannot save file!"},
        {"Save Bank", "garbage.fxp/inside a file.fxb", "Cannot save file!"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.file);
        EditorSession editor;
        const std::string folder = editor.home.path() + "/files";
        // This file holds only a short text, so a load starts on it but cannot complete it.
        ConfigHome::writeFile(folder + "/garbage.fxp", "CcnK but nothing more");
        ConfigHome::writeFile(folder + "/empty.fxb", "");
        // A valid program file written by the instrument itself, which Load Bank must still
        // refuse.
        ASSERT_TRUE(editor.rz->SavePresetAsFXP((folder + "/program.fxp").c_str()));
        fs::create_directories(folder + "/a folder");
        const std::string file = folder + "/" + c.file;
        // Recorded so that the check afterwards shows a failed load left program 0's name alone.
        const std::string programsBefore = programName(editor, 0);

        editor.script.fileAnswers.push_back(file);
        editor.choose({c.item});
        ASSERT_EQ(editor.record.boxes.size(), 1u);
        expectBox(editor.record.boxes[0], "Error", c.message, iplug::igraphics::kMB_OK);
        // The expected folder comes from the same makeNewFilePath applied to the chosen path; it
        // is remembered even though the load or save failed. For "a folder" it is the "files"
        // folder.
        WDL_String chosen(file.c_str()), expectedFolder;
        makeNewFilePath(expectedFolder, chosen);
        EXPECT_STREQ(File::pathToPrograms.Get(), expectedFolder.Get());
        EXPECT_EQ(programName(editor, 0), programsBefore);
    }
}

// The path of a missing bank is registered; Yes to the question leads to a second box with the
// error, and the registered path is kept.
TEST(Commands, LoadingAStartupBankThatCannotBeReadShowsTheErrorBox) {
    EditorSession editor;
    const std::string missing = editor.home.path() + "/gone/start.fxb";
    editor.rz->setStartupFxb(missing.c_str());
    editor.script.boxAnswers.push_back(kYES);
    editor.choose({"Load Startup Bank"});
    ASSERT_EQ(editor.record.boxes.size(), 2u);
    expectBox(editor.record.boxes[1], "Error", "Cannot load file!", iplug::igraphics::kMB_OK);
    EXPECT_EQ(editor.rz->startupBankPath(), missing);
}

TEST(Commands, ACancelledDialogChangesNothing) {
    // Each entry opens a file dialog; an empty file answer cancels it.
    for (const char* item : {"Load Program", "Save Program", "Load Bank", "Save Bank", "Select Startup Bank",
                             "Default Path for Program Files..."}) {
        SCOPED_TRACE(item);
        EditorSession editor;
        editor.choose({"Copy Program"});  // the first command sets the folders
        // Snapshot of both remembered folders and the configuration file, taken after the first
        // command has set the folders.
        const std::string programs = File::pathToPrograms.Get();
        const std::string startUp = File::pathToStartUp.Get();
        const std::string settings = ConfigHome::readFile(editor.home.configFile());
        setValue(editor, 0.4);

        editor.script.fileAnswers.push_back("");
        editor.choose({item});
        // The dialog must have been shown exactly once, and cancelling must show no box.
        EXPECT_EQ(editor.record.dialogs.size(), 1u);
        EXPECT_TRUE(editor.record.boxes.empty());
        EXPECT_EQ(File::pathToPrograms.Get(), programs);
        EXPECT_EQ(File::pathToStartUp.Get(), startUp);
        EXPECT_EQ(ConfigHome::readFile(editor.home.configFile()), settings);
        // The startup bank was never set in this session, so a cancelled Select Startup Bank must
        // leave it empty.
        EXPECT_STREQ(editor.rz->startupBankPath(), "");
        // 0.4 was never stored into the program, so a cancelled load must not restore or reset the
        // live value.
        EXPECT_EQ(value(editor), 0.4);
    }
}

// A program's name may hold anything a host or a file gave it; the proposed file name holds
// neither a character that file systems refuse nor one that is not text.
TEST(Commands, SaveProgramProposesASafeFileNameFromTheProgramsName) {
    struct Case {
        std::string name, proposed;
    };
    // Bytes that are not valid text become one underscore each, so "\xff\xfe" gives "__" and a
    // lone lead byte at the end gives "_". Tab, newline and 0x7F also become underscores here,
    // while replaceIllegalFileChar keeps a tab.
    const Case kCases[] = {
        {"Pad/Strings: Warm?", "Pad_Strings_ Warm_"},
        {"Fl\xc3\xbcgel \xe2\x80\x94 soft", "Fl\xc3\xbcgel \xe2\x80\x94 soft"},
        {"bad\xff\xfe"
         "bytes \xc3",
         "bad__bytes _"},
        {"tab\there\nnew\x7f", "tab_here_new_"},
        {std::string(100, 'x'), std::string(63, 'x')},
        {std::string(62, 'x') + "\xc3\xbc", std::string(62, 'x') + "_"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.proposed);
        EditorSession editor;
        setProgramName(editor, editor.rz->GetCurrentPresetIdx(), c.name.c_str());
        // The dialog is cancelled; only the name it proposed matters.
        editor.script.fileAnswers.push_back("");
        editor.choose({"Save Program"});
        ASSERT_EQ(editor.record.dialogs.size(), 1u);
        EXPECT_EQ(editor.record.dialogs[0].name, c.proposed);
    }
}

TEST(Commands, SelectingAStartupBankRemembersItWithoutLoadingIt) {
    EditorSession editor;
    const std::string bank = editor.home.path() + "/start banks/first.fxb";
    // Program 7 is saved into the bank as "Seven" and then renamed, so a load would show up as the
    // old name returning.
    setProgramName(editor, 7, "Seven");
    fs::create_directories(fs::path(bank).parent_path());
    ASSERT_TRUE(editor.rz->SaveBankAsFXB(bank.c_str()));
    setProgramName(editor, 7, "Changed");

    // The second answer cancels the second dialog, which is opened only to see where it starts.
    editor.script.fileAnswers = {bank, ""};
    editor.choose({"Select Startup Bank"});
    editor.choose({"Select Startup Bank"});
    // Selecting must set the path in memory and in the configuration file, without loading the
    // bank or showing any box.
    EXPECT_STREQ(editor.rz->startupBankPath(), bank.c_str());
    EXPECT_EQ(editor.configKey("Startup Bank", "File"), bank);
    EXPECT_EQ(programName(editor, 7), "Changed");
    EXPECT_TRUE(editor.record.boxes.empty());

    ASSERT_EQ(editor.record.dialogs.size(), 2u);
    EXPECT_EQ(editor.record.dialogs[0].action, EFileAction::Open);
    EXPECT_EQ(editor.record.dialogs[0].extension, "fxb");
    EXPECT_EQ(editor.record.dialogs[0].folder, editor.home.path());
    // The first dialog opens at home; the second opens at the folder of the bank chosen before.
    EXPECT_EQ(editor.record.dialogs[1].folder, fs::path(bank).parent_path().string());
}

// Only the folder of what the user typed counts, and every instrument's dialogs open there.
TEST(Commands, TheDefaultProgramFolderServesEveryInstrumentAndIsSaved) {
    EditorSession editor;
    // The folder name holds an apostrophe, quotes and bytes above 0x7F, to check that it is
    // written to the configuration file unchanged.
    const std::string folder = editor.home.path() + "/it's a \"folder\" \xc3\xa9t\xc3\xa9";
    fs::create_directories(folder);
    // The file name typed in the dialog is discarded; only its folder is kept.
    editor.script.fileAnswers.push_back(folder + "/whatever was typed");
    editor.choose({"Default Path for Program Files..."});
    ASSERT_EQ(editor.record.dialogs.size(), 1u);
    EXPECT_EQ(editor.record.dialogs[0].action, EFileAction::Save);
    // The dialog is a save dialog with extension " " and a placeholder name, because it is used
    // only to pick a folder.
    EXPECT_EQ(editor.record.dialogs[0].extension, " ");
    EXPECT_EQ(editor.record.dialogs[0].name, "[file name is ignored]");
    EXPECT_EQ(editor.record.dialogs[0].folder, editor.home.path());
    EXPECT_EQ(editor.configKey("Global", "Path to Program Files"), folder);

    // A second instrument in the same process must open its first dialog at the folder just
    // chosen; its dialogs go into the same record.
    editortest::Instrument other = editor.anotherInstrument();
    editor.script.fileAnswers.push_back("");
    // The scripted menu answer chooses Load Bank in the options menu that the click opens, and the
    // empty file answer cancels the dialog.
    editor.script.menuAnswers.push_back(rztest::ChoosePath({"Load Bank"}));
    // The click goes to the other instrument's UI directly at the options position, because choose
    // acts only on the session's own editor.
    other->GetUI()->OnMouseDown(editortest::kOptionsX, editortest::kOptionsY, iplug::igraphics::IMouseMod(true));
    ASSERT_EQ(editor.record.dialogs.size(), 2u);
    EXPECT_EQ(editor.record.dialogs[1].folder, folder);
    EXPECT_STREQ(other->programFolderPath(), folder.c_str());
    // Closes the second instrument's window so that no editor is left open after the test.
    other->CloseWindow();
}

TEST(Commands, TheFirstDialogsOpenAtTheConfiguredProgramFolderWhileItExistsElseAtHome) {
    struct Case {
        const char* what;
        bool configured;
        bool exists;
    };
    const Case kCases[] = {
        {"not configured", false, false},
        {"configured", true, true},
        {"configured but removed", true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // mkdtemp replaces the X's in place and creates a unique folder, which is why it is given
        // the string's writable data.
        std::string pattern = (fs::temp_directory_path() / "rz programs XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const std::string programs = pattern;
        // For "configured but removed" the folder is configured but no longer exists when the
        // editor starts.
        if (!c.exists) fs::remove(programs);
        EditorSession editor(c.configured ? "[Global]\nPath to Program Files=" + programs + "\n" : "");
        // Three cancels, one for each of the three commands below.
        editor.script.fileAnswers = {"", "", ""};
        for (const char* item : {"Load Program", "Save Bank", "Select Startup Bank"}) editor.choose({item});
        // Program and bank dialogs open at the configured folder only when it is configured and
        // still exists, and at home otherwise.
        const std::string expected = c.configured && c.exists ? programs : editor.home.path();
        ASSERT_EQ(editor.record.dialogs.size(), 3u);
        EXPECT_EQ(editor.record.dialogs[0].folder, expected);
        EXPECT_EQ(editor.record.dialogs[1].folder, expected);
        // Select Startup Bank opens at home in all three cases; the configured program folder does
        // not apply to it.
        EXPECT_EQ(editor.record.dialogs[2].folder, editor.home.path());
        // remove_all does nothing when the folder is already gone, so it cleans up in every case.
        fs::remove_all(programs);
    }
}

TEST(Commands, ReloadingAConfigurationThatVanishedSaysSo) {
    for (bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
        EditorSession editor;
        // Removing only the file and removing the whole configuration folder must give the same
        // second box after Yes.
        fs::remove_all(wholeFolder ? editor.home.configFolder() : editor.home.configFile());
        editor.script.boxAnswers.push_back(kYES);
        editor.choose({"Reload Configuration"});
        ASSERT_EQ(editor.record.boxes.size(), 2u);
        expectBox(editor.record.boxes[1], "Problem with INI File", "The INI file does not exist.",
                  iplug::igraphics::kMB_OK);
    }
}

// The host may close the editor while one of its boxes or dialogs is open. What the user answered
// is carried out; nothing of the closed editor is touched and no further box appears.
TEST(Commands, AnEditorClosedWhileABoxOrDialogIsOpenLeavesNothingDangling) {
    // answers are the scripted box answers, fileDialog says whether a file dialog is answered,
    // boxes is the count of boxes expected, and done checks that the user's choice was still
    // carried out.
    struct Case {
        const char* item;
        std::vector<int> answers;
        bool fileDialog;
        size_t boxes;
        std::function<void(EditorSession&)> prepare;
        std::function<bool(EditorSession&)> done;
    };
    // Load Program must remember the missing file's folder but show no error, because the editor
    // is already closed. Reload Configuration with the file removed clears the startup bank
    // without showing the "does not exist" box. Save Window Size shows one box without any
    // scripted answer and still writes the scale.
    const Case kCases[] = {
        {"Load Program",
         {},
         true,
         0,
         [](EditorSession&) {},
         [](EditorSession& e) { return std::string(File::pathToPrograms.Get()) == e.home.path() + "/nowhere"; }},
        {"Paste Program",
         {kYES},
         false,
         1,
         [](EditorSession& e) {
             setValue(e, 0.25);
             e.choose({"Copy Program"});
             setValue(e, 0.75);
         },
         [](EditorSession& e) { return value(e) == 0.25; }},
        {"Reload Configuration",
         {kYES},
         false,
         1,
         [](EditorSession& e) {
             e.rz->setStartupFxb(bankPath(e).c_str());
             fs::remove(e.home.configFile());
         },
         [](EditorSession& e) { return *e.rz->startupBankPath() == '\0'; }},
        {"Save Window Size",
         {},
         false,
         1,
         [](EditorSession&) {},
         [](EditorSession& e) { return e.configKey("Editor", "Scale") == "0.500000"; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        EditorSession editor;
        c.prepare(editor);
        // Boxes shown during prepare are dropped so that only the command's own boxes are counted.
        editor.record.boxes.clear();
        for (int answer : c.answers) editor.script.boxAnswers.push_back(answer);
        if (c.fileDialog) editor.script.fileAnswers.push_back(editor.home.path() + "/nowhere/missing.fxp");
        // whileModal runs while a box or dialog is open, so the editor is closed from inside the
        // command; editor outlives choose, so capturing it by reference holds.
        editor.script.whileModal = [&editor] { editor.close(); };
        editor.choose({c.item});
        // After choose returns, the instrument must hold no editor.
        EXPECT_EQ(editor.rz->GetUI(), nullptr);
        // Only boxes opened before the close count; no box may follow it.
        EXPECT_EQ(editor.record.boxes.size(), c.boxes);
        EXPECT_TRUE(c.done(editor));
        // The instrument opens a new editor as usual.
        editor.open();
        EXPECT_NE(editor.rz->GetUI(), nullptr);
    }
}

// Answers one HTTP request on a loopback port with a fixed body, then closes.
class OneReplyServer {
public:
    // sin_port stays zero from the value-initialisation, so bind takes a free loopback port, which
    // getsockname then reads back into port.
    explicit OneReplyServer(std::string body) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        // A backlog of one is enough, since the thread accepts a single connection.
        EXPECT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // The thread captures body by copy, and uses this only for the listener, which stays valid
        // until the destructor has joined it.
        server = std::thread([this, body] {
            const int connection = ::accept(listener, nullptr, nullptr);
            // A failed accept, as when no client ever connected and the listener was shut down,
            // ends the thread without replying.
            if (connection < 0) return;
            std::string request;
            char buffer[1024];
            // Reads until the blank line that ends the headers; the request's content is ignored,
            // and a read of zero or less stops the loop.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            // Content-Length and "Connection: close" let the client take the whole body and then
            // see the end of the connection.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            EXPECT_EQ(::write(connection, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
            ::close(connection);
        });
    }
    // The listener is shut down first so the thread can leave accept, then joined, and only then
    // closed, so the thread never uses a closed descriptor.
    ~OneReplyServer() {
        ::shutdown(listener, SHUT_RDWR);
        server.join();
        ::close(listener);
    }
    // Only the port matters to the server; the path and query are sent but never examined.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/music/version/?file=rz"; }

private:
    int listener = -1;
    int port = 0;
    std::thread server;
};

// The check asks the service named by RZ_VERSION_URL and tells the user in the editor's boxes.
TEST(Commands, CheckOnlineForUpdateAnswersInTheEditorsBoxes) {
    struct Case {
        const char* what;
        // body nullptr means no server is started and the URL points at port 1; answer 0 means no
        // question box appears and none is answered.
        const char* body;  // nullptr: nothing listens
        int answer;        // 0: no question
        const char* title;
        bool opensDownloadPage;
    };
    const Case kCases[] = {
        {"up to date", "1002", 0, "Check Online for Update", false},
        {"newer, Yes", "1003", kYES, "New Version of RZ Detected", true},
        {"newer, No", "1003", kNO, "New Version of RZ Detected", false},
        {"no service", nullptr, 0, "Check Online for Update", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EditorSession editor;
        std::unique_ptr<OneReplyServer> server;
        std::string url = "http://127.0.0.1:1/";  // a port where nothing answers
        if (c.body) {
            server = std::make_unique<OneReplyServer>(c.body);
            url = server->url();
        }
        ::setenv("RZ_VERSION_URL", url.c_str(), 1);
        if (c.answer) editor.script.boxAnswers.push_back(c.answer);
        // Check Online for Update is reached through the "Go Online..." submenu, so the path has
        // two entries.
        editor.choose({"Go Online...", "Check Online for Update"});
        ::unsetenv("RZ_VERSION_URL");
        // Every case shows exactly one box: the question for a newer version, an information box
        // otherwise, including when no service answers.
        ASSERT_EQ(editor.record.boxes.size(), 1u);
        EXPECT_EQ(editor.record.boxes[0].title, c.title);
        // The download page is opened only after Yes to the question about a newer version.
        EXPECT_EQ(editor.record.urls, c.opensDownloadPage ? std::vector<std::string>{makersite::kDownloadPageURL}
                                                          : std::vector<std::string>{});
    }
}

}  // namespace
