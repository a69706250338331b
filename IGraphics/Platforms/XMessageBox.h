#pragma once
// A modal message box: a window of its own, transient for the host's top-level window and
// centred on the editor, with the title, the message and one "OK" or "Yes" and "No" buttons.
// Enter answers OK or Yes, Escape (or closing the window) OK or No. It runs on the editor's
// connection, so the editor keeps painting while it waits.

#include <memory>
#include <string>

#include "IGraphicsStructs.h"
#include "Platforms/MessageBoxLayout.h"
#include "Platforms/XBackBuffer.h"
#include "Platforms/XEventSink.h"

namespace iplug {
namespace igraphics {

class XMessageBox : public XEventSink {
public:
    XMessageBox(XModalHost& host, const std::string& title, const std::string& message, EMsgBoxType type);
    ~XMessageBox() override;
    XMessageBox(const XMessageBox&) = delete;
    XMessageBox& operator=(const XMessageBox&) = delete;

    // Shows the box and answers kOK, kYES or kNO once the user has answered; the Escape answer
    // when the editor's window goes away meanwhile.
    int Run();

    bool HandleEvent(XEvent& event) override;

private:
    bool CreateWindow();
    void Draw();
    int EscapeAnswer() const { return mType == kMB_YESNO ? kNO : kOK; }
    int EnterAnswer() const { return mType == kMB_YESNO ? kYES : kOK; }

    XModalHost& mHost;
    // Declared first, let go of last: the display outlives this window's own X resources.
    std::shared_ptr<const void> mDisplayHold;
    Display* mDisplay;
    EMsgBoxType mType;
    MessageBoxLayout mLayout;
    Window mWindow = 0;
    XBackBuffer mBuffer;
    Atom mDeleteWindow = 0;
    int mPressed = 0;  // the button under a press, answered when released over it
    int mResult = 0;
};

}  // namespace igraphics
}  // namespace iplug
