// The options menu and the window sizes of the built bundle's editor in a host's window, used with
// real input: menus chosen by mouse and by keys, the boxes they raise answered by clicks, the file
// commands through a stand-in dialog program, the sizes the window takes, and what a reopened
// editor shows.

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Platforms/FileDialog.h"
#include "host_editor_window.h"

namespace {

using namespace hosteditor;
using iplug::igraphics::EMsgBoxType;
using xdisplay::Input;

// Rows of the options menu and its sub-menus.
constexpr int kCopyProgram = 0, kPasteProgram = 1, kInitProgram = 2, kLoadProgram = 4, kSaveProgram = 5,
              kLoadStartupBank = 10, kUnselectStartupBank = 11, kGlobalMidiSettings = 14, kWindowSize = 18;
constexpr int kMidiThru = 0, kIgnoreProgramChange = 1;
// Rows of the background's size menu.
constexpr int kSaveWindowSize = 7;

class EditorOptions : public EditorInHost {
protected:
    using MenuScript = std::function<bool(Display*, Input&, Window menu, const std::vector<Window>& before)>;

    // Presses at a design point (left or right) and plays the script on the menu that opens.
    void playMenu(int x, int y, unsigned button, const MenuScript& play) {
        const std::vector<Window> before = xdisplay::TopLevelWindows(display);
        xdisplay::InputScript script([&](Display* d, Input& keys) {
            const Window menu = waitForMenu(d, before);
            return menu && play(d, keys, menu, before);
        });
        click(x, y, button);
        EXPECT_TRUE(script.Succeeded());
        settle();
    }
    void playOptions(const MenuScript& play) { playMenu(1096, 36, 1, play); }
    void playSizeMenu(const MenuScript& play) { playMenu(36, 956, 3, play); }

    double defaultOf(Vst::ParamID id) {
        Vst::ParameterInfo info{};
        plugin.controller()->getParameterInfo(static_cast<int32>(id), info);
        return info.defaultNormalizedValue;
    }

    std::string configFile() const { return (home.Path() / "Music" / "Wexbrook" / "rz.ini").string(); }
};

TEST_F(EditorOptions, DisabledItemsAndCheckMarksShowTheInstrumentsState) {
    // Before a copy nothing can be pasted, and without a startup bank it can be neither loaded nor
    // unselected. "Copy Program" is chosen with the mouse.
    playOptions([](Display* d, Input& in, Window menu, const std::vector<Window>&) {
        const bool shown = rowEnabled(d, menu, kOptionsRows, kCopyProgram) &&
                           !rowEnabled(d, menu, kOptionsRows, kPasteProgram) &&
                           !rowEnabled(d, menu, kOptionsRows, kLoadStartupBank) &&
                           !rowEnabled(d, menu, kOptionsRows, kUnselectStartupBank);
        clickRow(in, menu, kOptionsRows, kCopyProgram);
        return shown;
    });
    // After it "Paste Program" is enabled. By keys down to "Global MIDI Settings...", into its
    // sub-menu, where "MIDI Thru" has no check mark yet, and choose it.
    playOptions([](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
        const bool pasteEnabled = rowEnabled(d, menu, kOptionsRows, kPasteProgram);
        const int selectableAbove = 10;  // every enabled item up to and including the sub-menu's
        for (int i = 0; i < selectableAbove; ++i) in.Key(XK_Down);
        in.Key(XK_Right);
        std::vector<Window> shown = before;
        shown.push_back(menu);
        const Window midi = waitForMenu(d, shown);
        if (!midi) return false;
        in.Key(XK_Down);  // the highlight off "MIDI Thru", so that its own colours show
        const bool unchecked = !rowChecked(d, midi, kPlainRows, kMidiThru);
        in.Key(XK_Up);
        in.Key(XK_Return);
        return pasteEnabled && unchecked;
    });
    // Now "MIDI Thru" shows its check mark; "Ignore Program Change" still none.
    bool checked = false;
    playOptions([&](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
        const Window midi = openSubmenu(d, in, menu, kOptionsRows, kGlobalMidiSettings, before);
        if (!midi) return false;
        in.MoveTo(midi, textColumn(), kPlainRows.middle(kIgnoreProgramChange));
        checked = rowChecked(d, midi, kPlainRows, kMidiThru) && !rowChecked(d, midi, kPlainRows, kIgnoreProgramChange);
        in.Key(XK_Escape);
        return checked;
    });
}

TEST_F(EditorOptions, AConfirmationAnsweredNoChangesNothingAndYesActs) {
    struct Case {
        const char* what;
        size_t button;  // "Yes" first, then "No"
        bool initialized;
    };
    const Case kCases[] = {{"no", 1, false}, {"yes", 0, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const double initial = defaultOf(kVolumeBrass);
        const double edited = initial > 0.5 ? 0.05 : 0.95;
        ASSERT_EQ(plugin.setParamNormalized(kVolumeBrass, edited), kResultOk);
        playOptions([&](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
            clickRow(in, menu, kOptionsRows, kInitProgram);
            return answerBox(d, in, before, "Initialize Program",
                             "Do you really want to initialize the current program?", EMsgBoxType::kMB_YESNO, c.button);
        });
        EXPECT_NEAR(plugin.getParamNormalized(kVolumeBrass), c.initialized ? initial : edited, 1e-6);
    }
}

TEST_F(EditorOptions, ProgramFilesGoThroughTheDesktopsFileDialog) {
    // A stand-in dialog program first on PATH answers the path written in a file.
    const std::string folder = home.Path().string();
    const std::string bin = folder + "/bin", empty = folder + "/empty", answer = folder + "/answer";
    mkdir(bin.c_str(), 0755);
    mkdir(empty.c_str(), 0755);
    std::ofstream(bin + "/zenity") << "#!/bin/sh\n/bin/cat '" << answer << "'\n";
    chmod((bin + "/zenity").c_str(), 0755);
    std::ofstream(folder + "/broken.fxp") << "not a program file";
    const std::string path = std::getenv("PATH");
    const std::string saved = folder + "/saved program.fxp";

    struct Case {
        const char* what;
        std::string searchPath;  // PATH while the command runs
        std::string chosen;      // what the dialog answers
        int item;
        double valueBefore;  // of the brass volume when the command starts
        std::string boxTitle, boxText;
        double valueAfter;  // negative: unchanged
    };
    const double atSave = 0.25;
    const Case kCases[] = {
        {"save", bin + ":" + path, saved, kSaveProgram, atSave, "", "", -1.0},
        {"load what was saved", bin + ":" + path, saved, kLoadProgram, 0.75, "", "", atSave},
        {"a file that cannot be read", bin + ":" + path, folder + "/broken.fxp", kLoadProgram, 0.75, "Error",
         "Cannot load file!", -1.0},
        {"no dialog program", empty, saved, kLoadProgram, 0.75, "Open File",
         iplug::igraphics::FileDialog::MissingHelperMessage(), -1.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::ofstream(answer) << c.chosen << "\n";
        ASSERT_EQ(plugin.setParamNormalized(kVolumeBrass, c.valueBefore), kResultOk);
        setenv("PATH", c.searchPath.c_str(), 1);
        playOptions([&](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
            clickRow(in, menu, kOptionsRows, c.item);
            return c.boxTitle.empty() || answerBox(d, in, before, c.boxTitle, c.boxText, EMsgBoxType::kMB_OK, 0);
        });
        setenv("PATH", path.c_str(), 1);
        EXPECT_NEAR(plugin.getParamNormalized(kVolumeBrass), c.valueAfter < 0 ? c.valueBefore : c.valueAfter, 1e-6);
    }
    struct stat written {};
    ASSERT_EQ(stat(saved.c_str(), &written), 0);
    EXPECT_GT(written.st_size, 0);
}

TEST_F(EditorOptions, BothMenusSetTheWindowSizes) {
    struct Case {
        const char* what;
        bool fromOptions;  // else the background's menu
        int row;
        int width, height;
    };
    const Case kCases[] = {
        {"background: Set Windows Size to 200%", false, 3, 961, 701},
        {"options: 100%", true, 2, 680, 496},
        {"options: 400%", true, 4, 1360, 992},
        {"options: 800%", true, 5, 2720, 1984},  // last: the options button is then off the screen
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.fromOptions) {
            playOptions([&](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
                const Window sizes = openSubmenu(d, in, menu, kOptionsRows, kWindowSize, before);
                if (sizes) clickRow(in, sizes, kPlainRows, c.row);
                return sizes != 0;
            });
        } else {
            playSizeMenu([&](Display*, Input& in, Window menu, const std::vector<Window>&) {
                clickRow(in, menu, kSizeRows, c.row);
                return true;
            });
        }
        EXPECT_EQ(window->getWidth(), c.width);
        EXPECT_EQ(window->getHeight(), c.height);
        int shownWidth = 0, shownHeight = 0;
        xdisplay::WindowSize(display, win(), shownWidth, shownHeight);
        EXPECT_EQ(shownWidth, c.width);
        EXPECT_EQ(shownHeight, c.height);
    }
}

TEST_F(EditorOptions, TheDraggedCornerScaleIsSavedAndADoubleClickGivesFullSize) {
    // The corner triangle, a few pixels inside the window's bottom-right corner.
    input.Drag(win(), window->getWidth() - 4, window->getHeight() - 4, 900, 660);
    settle();
    const int dragged = window->getWidth();
    ASSERT_GT(dragged, 680);

    const std::string text = "The current window size was saved to the INI configuration file:\n" + configFile();
    playSizeMenu([&](Display* d, Input& in, Window menu, const std::vector<Window>& before) {
        clickRow(in, menu, kSizeRows, kSaveWindowSize);
        return answerBox(d, in, before, "Save Window Size", text, EMsgBoxType::kMB_OK, 0);
    });
    std::ifstream config(configFile());
    std::stringstream contents;
    contents << config.rdbuf();
    const std::string written = contents.str();
    // The value is written in the "%f" form: digits, a point and six decimals.
    const size_t at = written.find("Scale=");
    ASSERT_NE(at, std::string::npos) << written;
    const std::string scale = written.substr(at + 6, written.find_first_of("\r\n", at) - (at + 6));
    const size_t point = scale.find('.');
    ASSERT_TRUE(point != std::string::npos && point > 0 && scale.size() == point + 7 &&
                scale.find_first_not_of("0123456789.") == std::string::npos &&
                scale.find('.', point + 1) == std::string::npos)
        << written;
    EXPECT_EQ(static_cast<int>(1360.0f * std::stof(scale)), dragged);

    input.DoubleClick(win(), window->getWidth() - 4, window->getHeight() - 4);
    settle();
    EXPECT_EQ(window->getWidth(), 1360);
    EXPECT_EQ(window->getHeight(), 992);
}

TEST_F(EditorOptions, AReopenedEditorShowsTheCurrentValuesAndProgramWithLearnOff) {
    const auto shown = [&] {
        input.MoveTo(win(), at(20), at(20));  // on the bare background: nothing hovered
        settle();
        return std::vector<std::vector<uint32_t>>{pixels(604, 36, 1088, 76), pixels(680, 680, 760, 760),
                                                  pixels(1200, 34, 1280, 78)};
    };
    const std::vector<uint32_t> learnOff = shown()[2];
    click(656, 34);  // the next program
    ASSERT_EQ(plugin.setParamNormalized(kVolumeBrass, 0.1), kResultOk);
    click(1200, 34);  // learn on
    std::vector<std::vector<uint32_t>> before = shown();
    ASSERT_NE(before[2], learnOff);

    closeEditor();
    openEditor();
    const std::vector<std::vector<uint32_t>> after = shown();
    EXPECT_EQ(program().first, 1);
    EXPECT_EQ(after[0], before[0]) << "program display";
    EXPECT_EQ(after[1], before[1]) << "brass volume knob";
    EXPECT_EQ(after[2], learnOff) << "learn switch";
}

}  // namespace
