// File dialogs and the browser launcher through stand-in helper programs put on PATH: the
// arguments they receive, how their answers are read, and that nothing is left running or unreaped.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "Platforms/FileDialog.h"
#include "Platforms/ModalPump.h"
#include "Platforms/OpenURL.h"
#include "test_home.h"

namespace {

using namespace iplug::igraphics;

// A file that does not exist reads as empty text; the browser test relies on this while it waits
// for the helper's output.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary home whose bin folder is the whole PATH, so only the stand-ins written there exist,
// on a desktop that is not KDE unless a test says so.
class HelperPrograms : public ::testing::Test {
protected:
    // Each test gets an empty bin folder as its whole PATH. Original values are recorded by Keep
    // before being changed, so TearDown can put them back.
    void SetUp() override {
        bin = home.Path().string() + "/bin";
        mkdir(bin.c_str(), 0755);
        Keep("PATH");
        Keep("KDE_FULL_SESSION");
        Keep("XDG_CURRENT_DESKTOP");
        setenv("PATH", bin.c_str(), 1);
        unsetenv("KDE_FULL_SESSION");
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override {
        // A variable that was unset before the test is unset again, not set to an empty value.
        for (auto& [name, value] : saved)
            value.second ? (void)setenv(name.c_str(), value.first.c_str(), 1) : (void)unsetenv(name.c_str());
    }

    // A helper that records its arguments, one per line, then runs `body` (PATH holds nothing but
    // the stand-ins: other programs are called by their full path).
    void WriteHelper(const std::string& name, const std::string& body) {
        const std::string path = bin + "/" + name;
        // The script overwrites the args file on each run, so every call records only its own
        // arguments. The args path is single-quoted in the script.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << ArgsFile() << "'\n"
                            << body << "\n";
        chmod(path.c_str(), 0755);
    }
    std::string ArgsFile() const { return home.Path().string() + "/args"; }
    std::vector<std::string> RecordedArgs() const {
        // Each line is one argument, so an argument that itself contains a newline would be
        // recorded as two.
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(ArgsFile()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    ScopedTestHome home;
    std::string bin;

private:
    // Saves presence as well as text, so an unset variable can be told apart from an empty one.
    void Keep(const char* name) {
        const char* value = std::getenv(name);
        saved[name] = {value ? value : "", value != nullptr};
    }
    std::map<std::string, std::pair<std::string, bool>> saved;
};

TEST_F(HelperPrograms, KdialogFirstOnlyOnAKdeDesktop) {
    struct Case {
        const char* session;
        const char* desktop;
        bool zenity, kdialog;
        FileDialog::Helper helper;
        const char* package;
    } cases[] = {
        {nullptr, nullptr, true, true, FileDialog::Helper::Zenity, "zenity"},
        {nullptr, "GNOME", false, true, FileDialog::Helper::KDialog, "zenity"},
        {"true", nullptr, true, true, FileDialog::Helper::KDialog, "kdialog"},
        {nullptr, "ubuntu:KDE", true, true, FileDialog::Helper::KDialog, "kdialog"},
        {nullptr, "KDE", true, false, FileDialog::Helper::Zenity, "kdialog"},
        {nullptr, nullptr, false, false, FileDialog::Helper::NoHelper, "zenity"},
    };
    for (const Case& c : cases) {
        c.session ? (void)setenv("KDE_FULL_SESSION", c.session, 1) : (void)unsetenv("KDE_FULL_SESSION");
        c.desktop ? (void)setenv("XDG_CURRENT_DESKTOP", c.desktop, 1) : (void)unsetenv("XDG_CURRENT_DESKTOP");
        unlink((bin + "/zenity").c_str());
        unlink((bin + "/kdialog").c_str());
        if (c.zenity) WriteHelper("zenity", "exit 1");
        if (c.kdialog) WriteHelper("kdialog", "exit 1");
        EXPECT_EQ(FileDialog::ChooseHelper(), c.helper) << (c.desktop ? c.desktop : "-");
        EXPECT_STREQ(FileDialog::PackageToInstall(), c.package);
        EXPECT_NE(FileDialog::MissingHelperMessage().find(std::string("\"") + c.package + "\""), std::string::npos);
    }
}

TEST_F(HelperPrograms, ArgumentsReachTheHelperWordForWord) {
    WriteHelper("zenity", "exit 1");
    WriteHelper("kdialog", "exit 1");
    // Characters a shell would expand or split on; the check at 756 shows none of them were run by
    // a shell.
    const std::string awkward = "a;b $(touch x) 'q' \"r\" *.fxp";  // would be shell syntax
    struct Case {
        FileDialog::Helper helper;
        FileDialogRequest request;
        std::vector<std::string> args;
    } cases[] = {
        {FileDialog::Helper::Zenity,
         {EFileAction::Open, "/home/me/My Banks", "", "fxp"},
         {"--file-selection", "--title=Open File", "--filename=/home/me/My Banks/", "--file-filter=*.fxp"}},
        {FileDialog::Helper::Zenity,
         {EFileAction::Save, "/b/", awkward, " "},
         {"--file-selection", "--title=Save File", "--save", "--confirm-overwrite", "--filename=/b/" + awkward}},
        {FileDialog::Helper::Zenity,
         {EFileAction::Open, "", "", ".fxp, *.fxb"},
         {"--file-selection", "--title=Open File", "--filename=" + home.Path().string() + "/",
          "--file-filter=*.fxp *.fxb"}},
        {FileDialog::Helper::KDialog,
         {EFileAction::Save, "/b", "RZ", "fxb"},
         {"--title", "Save File", "--getsavefilename", "/b/RZ", "*.fxb"}},
        {FileDialog::Helper::KDialog,
         {EFileAction::Open, "/b", "", ""},
         {"--title", "Open File", "--getopenfilename", "/b/"}},
    };
    for (const Case& c : cases) {
        unlink(ArgsFile().c_str());
        const std::vector<std::string> argv = FileDialog::Arguments(c.helper, c.request);
        ASSERT_FALSE(argv.empty());
        // The first element is the helper's name, found through PATH. A null pump waits without
        // servicing anything.
        const ChildProcess::Result result = ChildProcess::Run(argv, nullptr);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(RecordedArgs(), c.args) << argv[0] << " " << c.request.name;
    }
    EXPECT_FALSE(std::ifstream(home.Path().string() + "/x").good()) << "a shell ran the file name";
}

TEST_F(HelperPrograms, AnswersAreReadOrRefused) {
    struct Case {
        const char* script;
        EFileAction action;
        const char* extension;
        const char* file;
        const char* folder;
    } cases[] = {
        {"printf '/data/My Banks/live.fxb\\n'", EFileAction::Open, "fxb", "/data/My Banks/live.fxb", "/data/My Banks"},
        {"printf '/top.fxp\\n'", EFileAction::Open, "fxp", "/top.fxp", "/"},
        {"printf '/data/live\\n'", EFileAction::Save, "fxb", "/data/live.fxb", "/data"},
        {"printf '/data/LIVE.FXB\\n'", EFileAction::Save, "fxb", "/data/LIVE.FXB", "/data"},
        {"printf '/data/folder/[ignored]\\n'", EFileAction::Save, " ", "/data/folder/[ignored]", "/data/folder"},
        {"exit 1", EFileAction::Open, "fxp", "", ""},                              // cancelled
        {"printf '/data/live.fxb\\n'; exit 1", EFileAction::Open, "fxp", "", ""},  // cancelled after all
        {"printf 'Gtk-WARNING: no display\\n'", EFileAction::Open, "fxp", "", ""},
        {"printf '/a.fxp\\n/b.fxp\\n'", EFileAction::Open, "fxp", "", ""},
        {"printf '/data/\\n'", EFileAction::Open, "fxp", "", ""},
        {"printf ''", EFileAction::Open, "fxp", "", ""},
        {"printf '/data/live.fxb\\n'; kill -SEGV $$", EFileAction::Open, "fxp", "", ""},  // crashed
        {"exit 255", EFileAction::Open, "fxp", "", ""},
    };
    for (const Case& c : cases) {
        WriteHelper("zenity", c.script);
        // The request fields are action, starting folder, suggested name (empty here) and
        // extension.
        const FileDialogAnswer answer = FileDialog::Run({c.action, "/data", "", c.extension}, nullptr);
        EXPECT_FALSE(answer.helperMissing);
        EXPECT_EQ(answer.file, c.file) << c.script;
        EXPECT_EQ(answer.folder, c.folder) << c.script;
    }
}

TEST_F(HelperPrograms, NoHelperInstalledIsReported) {
    // The bin folder is empty, so no helper can be found on PATH.
    const FileDialogAnswer answer = FileDialog::Run({EFileAction::Open, "/data", "", "fxp"}, nullptr);
    EXPECT_TRUE(answer.helperMissing);
    EXPECT_TRUE(answer.file.empty());
}

// Counts the frames a modal wait asks for while the helper takes its time.
class CountingPump : public ModalPump {
public:
    int EventFd() const override { return -1; }
    // A 10 ms frame interval means a helper that runs about 0.3 s allows roughly 30 services; the
    // test asks for at least 10.
    int MsUntilNextFrame() const override { return 10; }
    void Service() override { ++serviced; }
    // The weak pointer expires when the pump is destroyed, which is how a waiting dialog can tell
    // the pump is gone.
    std::weak_ptr<const void> GetLifeToken() const override { return mLife; }
    int serviced = 0;

private:
    std::shared_ptr<const void> mLife = std::make_shared<bool>(true);
};

// A pump whose editor is closed, and the pump deleted with it, during one of its services: what a
// host closing the view from a callback does.
class ClosingPump : public ModalPump {
public:
    // The count is held by reference in the test, so it stays readable after the pump deletes
    // itself.
    ClosingPump(int& serviced, int closeAt) : mServiced(serviced), mCloseAt(closeAt) {}
    int EventFd() const override { return -1; }
    int MsUntilNextFrame() const override { return 10; }
    void Service() override {
        // After delete this, mLife is destroyed and the token expires; nothing in the pump may be
        // touched afterwards.
        if (++mServiced == mCloseAt) delete this;
    }
    std::weak_ptr<const void> GetLifeToken() const override { return mLife; }

private:
    int& mServiced;
    int mCloseAt;
    std::shared_ptr<const void> mLife = std::make_shared<bool>(true);
};

TEST_F(HelperPrograms, TheEditorIsServicedWhileTheDialogIsOpen) {
    WriteHelper("zenity", "/bin/sleep 0.3; printf '/f.fxp\\n'");
    CountingPump pump;
    const FileDialogAnswer answer = FileDialog::Run({EFileAction::Open, "/", "", "fxp"}, &pump);
    EXPECT_EQ(answer.file, "/f.fxp");
    EXPECT_GE(pump.serviced, 10);
}

TEST_F(HelperPrograms, ADialogWhoseEditorClosedEndsAtOnceAndIsNotServicedAgain) {
    WriteHelper("zenity", "/bin/sleep 5; printf '/f.fxp\\n'");
    int serviced = 0;
    const auto start = std::chrono::steady_clock::now();
    // The pump deletes itself on its third service. Finishing well under the helper's 5 s sleep,
    // with no fourth service, shows Run stops waiting once the token expires.
    const FileDialogAnswer answer = FileDialog::Run({EFileAction::Open, "/", "", "fxp"}, new ClosingPump(serviced, 3));
    EXPECT_TRUE(answer.file.empty());
    EXPECT_EQ(serviced, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HelperPrograms, BrowserIsStartedDetachedWithTheUrlAsOneArgument) {
    const std::string out = home.Path().string() + "/url";
    // The helper sleeps a second before writing, so finding the file still empty right after the
    // call shows the launcher did not wait for it.
    WriteHelper("xdg-open", "/bin/sleep 1; printf '%s' \"$1\" > '" + out + "'");
    const std::string url = "https://example.invalid/download?a=1&b=two words;$(touch x)";
    EXPECT_TRUE(OpenURLInBrowser(url.c_str()));
    EXPECT_TRUE(ReadFile(out).empty()) << "waited for the browser";
    // It returned before the browser finished: the helper is no child of ours, so nothing is left
    // to reap now or later.
    errno = 0;
    // With WNOHANG, waitpid gives -1 and ECHILD only when this process has no children at all, so
    // the browser's process is not ours to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Polls for up to 5 s (500 × 10 ms) for the helper's delayed output.
    for (int i = 0; i < 500 && ReadFile(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The helper wrote its first argument unchanged, so the whole URL, with spaces and shell
    // characters, arrived as one argument.
    EXPECT_EQ(ReadFile(out), url);
    EXPECT_FALSE(std::ifstream(home.Path().string() + "/x").good());
}

TEST_F(HelperPrograms, BrowserIsNotStartedForWhatIsNoUrl) {
    WriteHelper("xdg-open", "exit 0");
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {{nullptr, false}, {"", false}, {"--help", false}, {"-x", false}, {"https://x.invalid", true}};
    for (const Case& c : cases) {
        unlink(ArgsFile().c_str());
        EXPECT_EQ(OpenURLInBrowser(c.url), c.opened) << (c.url ? c.url : "null");
    }
    unlink((bin + "/xdg-open").c_str());
    // Once the launcher is removed from PATH, even a valid URL reports failure.
    EXPECT_FALSE(OpenURLInBrowser("https://x.invalid"));
}

}  // namespace
