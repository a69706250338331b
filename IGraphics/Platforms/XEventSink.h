#pragma once
// A modal window of the editor (a menu, a text field, a message box) takes the events of the
// editor's connection first while it is open.

#include <X11/Xlib.h>

#include <functional>
#include <memory>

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
    // Keeps the display open while held, even if the editor closes meanwhile.
    virtual std::shared_ptr<const void> HoldDisplay() const = 0;
    // Expires when the editor is deleted.
    virtual std::weak_ptr<const void> GetLifeToken() const = 0;
    virtual Window GetEditorWindow() const = 0;
    // The host's top-level window that holds the editor, for boxes that stay above it.
    virtual Window GetHostTopLevel() = 0;
    // Sizes of menus and boxes follow the display's scale.
    virtual float GetScreenScale() const = 0;
    // Serves the connection and the editor's frames, the sink first, until `finished` holds or the
    // editor's window is gone; false in the latter case. When the editor was deleted meanwhile, the
    // caller touches nothing of it any more.
    virtual bool RunModal(XEventSink& sink, const std::function<bool()>& finished) = 0;
};

}  // namespace igraphics
}  // namespace iplug
