// An editor closed by its host while one of its modal calls waits (a menu, a text field, a message
// box, a file dialog): the call ends, nothing of the deleted editor or its controls is touched
// afterwards, and no X error or window is left behind. Run under AddressSanitizer, a touch of the
// deleted editor is reported as a use after free.

// clang-format off
#include "platform_fixture.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <sys/stat.h>

#include <fstream>

#include "Platforms/IGraphicsLinux.h"
#include "test_home.h"
#include "wdlstring.h"

namespace {

using namespace platformtest;

// The real platform context, whose host closes the editor during the modal loop's first service.
class ClosedWhileModal : public IGraphicsLinux {
public:
    ClosedWhileModal(IGEditorDelegate& dlg, bool& armed) : IGraphicsLinux(dlg, 400, 300, 60, 1.f), mArmed(armed) {}
    void Service() override {
        IGraphicsLinux::Service();
        if (!mArmed) return;
        mArmed = false;
        GetDelegate().CloseWindow();  // deletes this context and its controls
    }

private:
    bool& mArmed;
};

// A control that logs every answer a modal call gives it, into a log that outlives it.
class AnswerLog : public IControl {
public:
    AnswerLog(const IRECT& r, std::vector<std::string>& log) : IControl(r), mLog(log) {}
    void Draw(IGraphics&) override {}
    void OnPopupMenuSelection(IPopupMenu* menu) override { mLog.push_back(menu ? "menu chosen" : "menu dismissed"); }
    void OnTextEntryCompletion(const char* text) override { mLog.push_back(std::string("text ") + text); }

private:
    std::vector<std::string>& mLog;
};

class ModalCall : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        delegate.mMakeGraphicsFunc = [this] { return new ClosedWhileModal(delegate, armed); };
        extraControls.push_back([this] { return caller = new AnswerLog(IRECT(0, 0, 10, 10), answers); });
        // A file dialog that would take its time and then answer.
        const std::string bin = home.Path().string() + "/bin";
        mkdir(bin.c_str(), 0755);
        std::ofstream(bin + "/zenity") << "#!/bin/sh\n/bin/sleep 5\nprintf '/tmp/late.fxp\\n'\n";
        chmod((bin + "/zenity").c_str(), 0755);
        savedPath = std::getenv("PATH");
        setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        EditorFixture::TearDown();
    }

    ScopedTestHome home;
    std::string savedPath;
    bool armed = false;
    IControl* caller = nullptr;
    std::vector<std::string> answers;
};

TEST_F(ModalCall, EndsWithoutTouchingAnEditorClosedMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(IGraphics&, IControl&)> call;
    };
    IPopupMenu menu;
    menu.AddItem("One");
    menu.AddItem("Two");
    int boxAnswer = 0;
    WDL_String file("proposed.fxp"), folder("/tmp");
    const Case kCases[] = {
        {"menu", [&](IGraphics& g, IControl& c) { g.CreatePopupMenu(c, menu, IRECT(0, 0, 10, 10)); }},
        {"text field",
         [&](IGraphics& g, IControl& c) { g.CreateTextEntry(c, IText(), IRECT(0, 0, 80, 20), "abc", 8); }},
        {"message box", [&](IGraphics& g, IControl&) { boxAnswer = g.ShowMessageBox("Title", "Text", kMB_YESNO); }},
        {"file dialog", [&](IGraphics& g, IControl&) { g.PromptForFile(file, folder, EFileAction::Open, "fxp"); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open());
        const int windowsBefore = static_cast<int>(TopLevelWindows(d).size());
        answers.clear();
        armed = true;
        const auto start = Clock::now();
        c.call(*UI(), *caller);
        EXPECT_FALSE(armed);
        EXPECT_EQ(UI(), nullptr);
        EXPECT_TRUE(answers.empty()) << answers.front();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        XSync(d, False);
        EXPECT_EQ(static_cast<int>(TopLevelWindows(d).size()), windowsBefore);
    }
    EXPECT_EQ(boxAnswer, kNO);
    EXPECT_STREQ(file.Get(), "");
}

}  // namespace
