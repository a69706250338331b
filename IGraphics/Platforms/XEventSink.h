#pragma once
// A modal window of the editor (a menu, a text field, a message box) takes the events of the
// editor's connection first while it is open.

#include <X11/Xlib.h>

#include <functional>

namespace iplug {
namespace igraphics {

class XEventSink {
public:
    virtual ~XEventSink() = default;
    // True when the event was this window's.
    virtual bool HandleEvent(XEvent& event) = 0;
};

// What a modal window needs of the editor it belongs to.
class XModalHost {
public:
    virtual ~XModalHost() = default;
    virtual Display* GetDisplay() const = 0;
    virtual Window GetEditorWindow() const = 0;
    // The host's top-level window that holds the editor, for boxes that stay above it.
    virtual Window GetHostTopLevel() = 0;
    // Sizes of menus and boxes follow the display's scale.
    virtual float GetScreenScale() const = 0;
    // Serves the connection and the editor's frames, the sink first, until `finished` holds or the
    // editor's window is gone; false in the latter case.
    virtual bool RunModal(XEventSink& sink, const std::function<bool()>& finished) = 0;
};

}  // namespace igraphics
}  // namespace iplug
