// "Check Online for Update": the version check, told in the open editor's boxes.

#include "synth.h"

#include "IGraphics.h"
#include "http.h"
#include "rz.commands.h"
#include "versioncheck.h"

namespace {

static_assert(VersionDialogs::kAnswerOK == iplug::igraphics::kOK &&
                  VersionDialogs::kAnswerYes == iplug::igraphics::kYES &&
                  VersionDialogs::kAnswerNo == iplug::igraphics::kNO,
              "the check reads the editor's answers as they are");

class EditorVersionDialogs : public VersionDialogs {
public:
    explicit EditorVersionDialogs(File::EditorDialogs& editor) : mEditor(editor) {}

    int showMessageBox(const char* title, const char* text, BoxType type) override {
        return mEditor.show(title, text, type == kYesNoBox ? iplug::igraphics::kMB_YESNO : iplug::igraphics::kMB_OK);
    }
    void openURL(const char* url) override { mEditor.openURL(url); }

private:
    File::EditorDialogs& mEditor;
};

}  // namespace

// Without an open editor nobody could read the answer, so nothing is asked.
void Synth::checkVersionAgainstWeb() {
    iplug::igraphics::IGraphics* ui = GetUI();
    if (!ui || !ui->WindowIsOpen()) return;
    File::EditorDialogs editor(*this, ui);
    EditorVersionDialogs dialogs(editor);
    CurlHttpClient http;
    checkVersion(http, dialogs);
}
