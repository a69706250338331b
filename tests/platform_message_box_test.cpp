// Message boxes: their layout as plain arithmetic, then real boxes answered with the mouse and the
// keys while the test's thread waits in them; and the file dialog as the editor runs it.

// clang-format off
#include "platform_fixture.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <fstream>

#include "Platforms/FileDialog.h"
#include "Platforms/MessageBoxLayout.h"
#include "test_home.h"
#include "wdlstring.h"

namespace {

using namespace platformtest;

std::vector<std::string> Texts(const MessageBoxLayout::Line& line) {
    std::vector<std::string> texts;
    for (const auto& run : line) texts.push_back(run.text);
    return texts;
}

// The text splits into four lines at its three newlines, the empty third line coming from the pair
// of newlines; spaces split words into separate runs, a path without spaces stays one run, and
// each tab starts a new run on a tab stop.
TEST(MessageBoxLayout, LineBreaksTabsAndWrapping) {
    const MessageBoxLayout layout("Load Startup Bank", "The Startup Bank is:\n/home/me/a.fxb\n\nGo?\tYes\tNo",
                                  kMB_YESNO, 1.f);
    ASSERT_EQ(layout.Lines().size(), 4u);
    EXPECT_EQ(Texts(layout.Lines()[0]), (std::vector<std::string>{"The", "Startup", "Bank", "is:"}));
    EXPECT_EQ(Texts(layout.Lines()[1]), std::vector<std::string>{"/home/me/a.fxb"});
    EXPECT_TRUE(layout.Lines()[2].empty());
    const auto& tabbed = layout.Lines()[3];
    ASSERT_EQ(tabbed.size(), 3u);
    // Each tab moves to the next stop past the text before it.
    EXPECT_EQ(tabbed[1].x, MessageBoxLayout::kTabStop);
    // "Go?" ends before the first stop, so "Yes" sits on it at kTabStop and "No" moves on to the
    // second stop at twice that.
    EXPECT_EQ(tabbed[2].x, 2 * MessageBoxLayout::kTabStop);

    // kMB_YESNO gives two buttons in the order Yes, No, each carrying the result the box returns
    // when it is chosen.
    ASSERT_EQ(layout.Buttons().size(), 2u);
    EXPECT_EQ(layout.Buttons()[0].label, "Yes");
    EXPECT_EQ(layout.Buttons()[0].result, kYES);
    EXPECT_EQ(layout.Buttons()[1].result, kNO);
    const IRECT& no = layout.Buttons()[1].rect;
    // The middle of a button maps to that button's result, while the top-left corner, inside the
    // margin, maps to 0, meaning no button.
    EXPECT_EQ(layout.ButtonAt(no.MW(), no.MH()), kNO);
    EXPECT_EQ(layout.ButtonAt(1, 1), 0);
    EXPECT_LE(no.R, layout.Width());
    EXPECT_LE(no.B, layout.Height());
}

// Four texts push the layout to its limits, and each case gives the fewest and most lines it may
// produce.
TEST(MessageBoxLayout, LongTextsWrapBreakAndAreCut) {
    const float maxWidth = MessageBoxLayout::kMaxTextWidth;
    struct Case {
        const char* what;
        std::string text;
        // The 5000 newlines must be cut to exactly kMaxLines lines, and the word of 1,048,576
        // letters must break into at least two lines yet still stop at kMaxLines.
        size_t minLines, maxLines;
    } cases[] = {
        {"words wrap", "word word word word word word word word word word word word word word word word word word", 2,
         4},
        {"a word wider than the box is broken", std::string(400, 'x'), 3, 10},
        {"thousands of lines are cut", std::string(5000, '\n'), static_cast<size_t>(MessageBoxLayout::kMaxLines),
         static_cast<size_t>(MessageBoxLayout::kMaxLines)},
        {"a huge message is laid out quickly and cut", std::string(1 << 20, 'y'), 2,
         static_cast<size_t>(MessageBoxLayout::kMaxLines)},
    };
    // Every run, from its x offset, must end within the text width, with extra room only for the
    // ellipsis that ends a cut run.
    for (const Case& c : cases) {
        const MessageBoxLayout layout("Title", c.text, kMB_OK, 1.f);
        EXPECT_GE(layout.Lines().size(), c.minLines) << c.what;
        EXPECT_LE(layout.Lines().size(), c.maxLines) << c.what;
        for (const auto& line : layout.Lines())
            for (const auto& run : line)
                EXPECT_LE(run.x + layout.Font().Measure(run.text), maxWidth + layout.Font().Measure("\xE2\x80\xA6"))
                    << c.what;
        // The box is at most the text width plus a margin on each side, with one unit to spare.
        EXPECT_LE(layout.Width(), maxWidth + 2 * MessageBoxLayout::kMargin + 1) << c.what;
    }
}

class PlatformMessageBox : public EditorFixture {
protected:
    // Shows the box while a script answers it; the script gets the box's window.
    int Show(const char* title, const char* text, EMsgBoxType type,
             const std::function<bool(Display*, Input&, Window)>& answer) {
        // Top-level windows are listed before the box appears, so the script can pick the box out
        // as the one new transient window.
        const std::vector<Window> before = TopLevelWindows(d);
        // The script runs on its own display connection while ShowMessageBox below blocks the
        // test's thread, and it fails if no box shows up or if its answer's checks fail.
        InputScript user([&](Display* sd, Input& in) {
            const Window box = WaitForTopLevel(sd, IsTransient, before);
            return box && answer(sd, in, box);
        });
        // Returns only once the script has answered the box.
        const int result = UI()->ShowMessageBox(title, text, type);
        EXPECT_TRUE(user.Succeeded());
        return result;
    }
};

// The script waits until the box has the keyboard focus, then presses the key.
bool PressWhenFocused(Display* sd, Input& in, Window box, KeySym key) {
    // Keys go to the focused window, so a key pressed before the box takes focus could miss it.
    const bool focused = WaitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(sd, &focus, &revert);
        return focus == box;
    });
    // The key is pressed even if the wait timed out, so the box is still answered and
    // ShowMessageBox can return; the result tells whether focus was seen.
    in.Key(key);
    return focused;
}

// Seven cases answer a Yes/No box and an OK box by a click on a button or by Return, keypad Enter
// or Escape; on an OK box Escape also gives kOK.
TEST_F(PlatformMessageBox, AnsweredByMouseAndKeys) {
    const char* title = "Load Startup Bank";
    const char* text = "The Startup Bank is:\n/home/me/a.fxb\n\nDo you really want to reload all programs?";
    struct Case {
        const char* what;
        EMsgBoxType type;
        int clickResult;  // the button clicked, or 0 for a key
        KeySym key;
        int expected;
    } cases[] = {
        {"Yes clicked", kMB_YESNO, kYES, 0, kYES},
        {"No clicked", kMB_YESNO, kNO, 0, kNO},
        {"Enter is Yes", kMB_YESNO, 0, XK_Return, kYES},
        {"Escape is No", kMB_YESNO, 0, XK_Escape, kNO},
        {"OK clicked", kMB_OK, kOK, 0, kOK},
        {"Enter is OK", kMB_OK, 0, XK_KP_Enter, kOK},
        {"Escape is OK", kMB_OK, 0, XK_Escape, kOK},
    };
    ASSERT_NE(Open(), 0u);
    for (const Case& c : cases) {
        // The layout the box uses at scale 1 gives button rectangles in the box window's pixels,
        // so their centres can be clicked directly.
        const MessageBoxLayout layout(title, text, c.type, 1.f);
        const int result = Show(title, text, c.type, [&](Display* sd, Input& in, Window box) {
            if (!c.clickResult) return PressWhenFocused(sd, in, box, c.key);
            for (const auto& button : layout.Buttons())
                if (button.result == c.clickResult) in.Click(box, button.rect.MW(), button.rect.MH());
            return true;
        });
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

// The box must name the host window, not the editor, as its owner, carry its title, and have its
// centre within one pixel of the editor's centre.
TEST_F(PlatformMessageBox, StandsTitledOverTheHostCentredOnTheEditor) {
    ASSERT_NE(Open(), 0u);
    const int result = Show("Save Window Size", "The current window size was saved.", kMB_OK,
                            [this](Display* sd, Input& in, Window box) {
                                Window owner = 0;
                                XGetTransientForHint(sd, box, &owner);
                                char* name = nullptr;
                                XFetchName(sd, box, &name);
                                const bool titled = name && std::string(name) == "Save Window Size";
                                if (name) XFree(name);
                                int boxX, boxY, boxW, boxH, edX, edY, edW, edH;
                                WindowOrigin(sd, box, boxX, boxY);
                                WindowSize(sd, box, boxW, boxH);
                                WindowOrigin(sd, editor, edX, edY);
                                WindowSize(sd, editor, edW, edH);
                                // Halving an odd width or height drops a pixel, hence the
                                // tolerance of 1.
                                const bool centred = std::abs((boxX + boxW / 2) - (edX + edW / 2)) <= 1 &&
                                                     std::abs((boxY + boxH / 2) - (edY + edH / 2)) <= 1;
                                // A click on the editor meanwhile does nothing.
                                in.Click(editor, 250, 150);
                                // The click above lands on the recorder at (250, 150) and must be
                                // held back while the box is up; Return then closes the box.
                                PressWhenFocused(sd, in, box, XK_Return);
                                return owner == parent && titled && centred;
                            });
    EXPECT_EQ(result, kOK);
    // Gives any held-back click time to reach the controls before the log is read.
    loop.RunFor(50);
    // Counts log lines starting with "down", which the recorder writes for each press it receives.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("down", 0) == 0; }), 0);
}

TEST_F(PlatformMessageBox, TheEditorRepaintsWhileTheBoxWaits) {
    ASSERT_NE(Open(), 0u);
    // The switch's first frame, kSwitchOff, is drawn 40 by 20 at (20, 20), so (30, 25) lies inside
    // it.
    ASSERT_TRUE(ShowsColour(30, 25, kSwitchOff));
    const int result = Show("Title", "Text", kMB_OK, [this](Display* sd, Input& in, Window box) {
        // A window passes over the editor and goes: with no backing store on the server, only the
        // editor itself can paint what it uncovers, while its thread waits in the box.
        int x, y;
        WindowOrigin(sd, editor, x, y);
        // A white 60 by 50 window at the editor's origin covers (30, 25).
        const Window cover = XCreateSimpleWindow(sd, DefaultRootWindow(sd), x, y, 60, 50, 0, 0, 0xFFFFFF);
        XSetWindowAttributes attributes{};
        // Override-redirect keeps a window manager from moving or framing the cover.
        attributes.override_redirect = True;
        XChangeWindowAttributes(sd, cover, CWOverrideRedirect, &attributes);
        XMapRaised(sd, cover);
        XSync(sd, False);
        // The cover must first be seen on the editor's pixels, or the repaint check that follows
        // would prove nothing.
        const bool covered = WaitUntil([&] { return Pixel(sd, editor, 30, 25) == 0xFFFFFF; });
        XDestroyWindow(sd, cover);
        XSync(sd, False);
        // Once the cover is gone, the switch's colour must come back within the tolerance while
        // the box still waits.
        const bool repainted = WaitUntil([&] { return ColourDistance(Pixel(sd, editor, 30, 25), kSwitchOff) <= 2; });
        PressWhenFocused(sd, in, box, XK_Return);
        return covered && repainted;
    });
    EXPECT_EQ(result, kOK);
}

// The file dialog as the editor runs it: a stand-in zenity first on PATH, or no dialog program.
class PlatformFileDialog : public PlatformMessageBox {
protected:
    // PATH becomes the test's bin folder alone, so a zenity written there is the only one found,
    // and any command its scripts run must be named by full path, as /bin/sleep is.
    void SetUp() override {
        PlatformMessageBox::SetUp();
        bin = home.Path().string() + "/bin";
        mkdir(bin.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", bin.c_str(), 1);
        unsetenv("KDE_FULL_SESSION");
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    // PATH is restored before the base class closes the editor and checks for X errors.
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        PlatformMessageBox::TearDown();
    }
    // Writes a shell script named zenity with the given body and makes it executable.
    void WriteZenity(const std::string& body) {
        const std::string file = bin + "/zenity";
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }

    ScopedTestHome home;
    std::string bin;
    std::string savedPath;
};

TEST_F(PlatformFileDialog, TheChosenFileAndItsFolderComeBack) {
    ASSERT_NE(Open(), 0u);
    struct Case {
        const char* script;
        const char* file;
        const char* folder;
    } cases[] = {
        {"/bin/sleep 0.2; printf '/data/Banks/live.fxb\\n'", "/data/Banks/live.fxb", "/data/Banks"},
        {"exit 1", "", "/start"},
        {"printf 'garbage'", "", "/start"},
    };
    // A chosen path gives back the file and its folder; a failing dialog, or output that is not a
    // path, empties the file name and leaves the folder at /start.
    for (const Case& c : cases) {
        WriteZenity(c.script);
        // The name starts non-empty, so an empty result shows that PromptForFile cleared it.
        WDL_String fileName("RZ"), path("/start");
        UI()->PromptForFile(fileName, path, EFileAction::Open, "fxb");
        EXPECT_STREQ(fileName.Get(), c.file) << c.script;
        EXPECT_STREQ(path.Get(), c.folder) << c.script;
    }
}

TEST_F(PlatformFileDialog, TheEditorTakesNoInputWhileTheDialogIsOpen) {
    ASSERT_NE(Open(), 0u);
    WriteZenity("/bin/sleep 1; printf '/data/live.fxb\\n'");
    InputScript user([&](Display*, Input& in) {
        in.Click(editor, 250, 150);  // on the recorder, while the dialog is up
        return true;
    });
    WDL_String fileName(""), path("/data");
    UI()->PromptForFile(fileName, path, EFileAction::Open, "fxb");
    EXPECT_TRUE(user.Succeeded());
    EXPECT_STREQ(fileName.Get(), "/data/live.fxb");
    loop.RunFor(50);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("down", 0) == 0; }), 0);
}

// With an empty bin folder on PATH there is no dialog program, so PromptForFile shows an OK box
// titled "Open File" and, once Return closes it, returns an empty file name.
TEST_F(PlatformFileDialog, WithoutADialogProgramABoxSaysWhatToInstall) {
    ASSERT_NE(Open(), 0u);
    const std::vector<Window> before = TopLevelWindows(d);
    InputScript user([&](Display* sd, Input& in) {
        const Window box = WaitForTopLevel(sd, IsTransient, before);
        char* name = nullptr;
        const bool titled = box && XFetchName(sd, box, &name) && std::string(name) == "Open File";
        if (name) XFree(name);
        return PressWhenFocused(sd, in, box, XK_Return) && titled;
    });
    WDL_String fileName("RZ"), path("/start");
    UI()->PromptForFile(fileName, path, EFileAction::Open, "fxb");
    EXPECT_TRUE(user.Succeeded());
    EXPECT_STREQ(fileName.Get(), "");
    // The same message is laid out again to read its words back; runs are joined with spaces, and
    // the text must name zenity in quotes.
    const MessageBoxLayout layout("Open File", FileDialog::MissingHelperMessage(), kMB_OK, 1.f);
    std::string shown;
    for (const auto& line : layout.Lines())
        for (const auto& run : line) shown += run.text + " ";
    EXPECT_NE(shown.find("\"zenity\""), std::string::npos);
}

}  // namespace
