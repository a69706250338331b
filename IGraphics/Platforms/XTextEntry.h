#pragma once
// An in-place text field: a child window over a rectangle of the editor, in the colours and size
// of a text style, holding the keyboard and pointer while it is open. Enter or a click outside
// commits, Escape cancels; the editing itself follows the toolkit's text-entry model.

#include <memory>
#include <string>

#include "IGraphicsStructs.h"
#include "ITextEntryModel.h"
#include "Platforms/UIFont.h"
#include "Platforms/XBackBuffer.h"
#include "Platforms/XEventSink.h"

namespace iplug {
namespace igraphics {

class XTextEntry : public XEventSink {
public:
    // `bounds` in design units of the editor at `scale`; `face` is the style's font, the desktop's
    // when none.
    XTextEntry(XModalHost& host, const IText& style, std::shared_ptr<const IFontFace> face, const IRECT& bounds,
               float scale, const char* initial, int maxLength);
    ~XTextEntry() override;
    XTextEntry(const XTextEntry&) = delete;
    XTextEntry& operator=(const XTextEntry&) = delete;

    // Runs until the field is committed (true, with its text) or cancelled (false).
    bool Run(std::string& text);

    bool HandleEvent(XEvent& event) override;

private:
    void Draw();

    XModalHost& mHost;
    // Declared first, let go of last: the display outlives this window's own X resources.
    std::shared_ptr<const void> mDisplayHold;
    Display* mDisplay;
    IText mStyle;
    ITextEntryModel mModel;
    UIFont mFont;
    Window mWindow = 0;
    XBackBuffer mBuffer;
    int mX = 0, mY = 0, mWidth = 1, mHeight = 1;  // in the editor window's pixels
    bool mFinished = false;
    bool mCommitted = false;
};

}  // namespace igraphics
}  // namespace iplug
